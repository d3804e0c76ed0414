#pragma once
// A range: an ordered list of closed integer intervals, such as [1h5;7;-3h-1].
// Intervals keep the order in which they were added and are never sorted or
// merged; a repeated interval makes its values more likely when sampling.
#include "support/Real.h"
#include <cstdint>
#include <string>
#include <vector>

class RandomGenerator;
class ValueList;
class QuestReader;
class QuestWriterStream;

class Range {
public:
  // Interval i (0 .. Count-1) is LowBounds[i] .. HighBounds[i], with
  // LowBounds[i] <= HighBounds[i]; both arrays hold exactly Count elements.
  std::vector<int64_t> LowBounds;
  std::vector<int64_t> HighBounds;
  int32_t Count = 0;

  Range();

  void Clear();
  // Appends min(A,B) .. max(A,B).
  void AddInterval(int64_t A, int64_t B);
  // Appends the point interval of X truncated toward zero; appends nothing
  // when X is no number, infinite or outside the signed 64-bit range.
  void AddValue(Real X);
  // Replaces the content by one point interval per value of L, in list order.
  void AssignValues(const ValueList& L);
  void Assign(const Range& Src);
  void AppendRange(const Range& Src);

  // Clears the range, then reads S with the tolerant character scanner;
  // never fails: every text gives some range.
  void ParseText(const std::string& S);
  // "[" items joined by ";" "]", an item "a" or "ahb"; the empty range is "[".
  std::string ToText() const;

  // Reads one text field (the quest file's text form) and parses it untrimmed.
  void ReadFromFile(QuestReader& F);
  // Writes ToText() as one text field that ReadFromFile reads back to the
  // same intervals (for bounds within 32 bits).
  void WriteToFile(QuestWriterStream& F) const;

  // True when X, rounded to the nearest integer (halves to even), lies in
  // some interval. Raises EMathError (formula/MathError.h) when X cannot be
  // converted; the formula evaluator catches it.
  bool Contains(Real X) const;
  // The smallest lower bound and the largest upper bound; 0 for the empty range.
  int64_t LowBound() const;
  int64_t HighBound() const;
  // A random integer of the range: exactly two draws of Random, the first
  // choosing the interval by size, the second the value inside it. 0 and no
  // draw for the empty range. Without an argument it draws from CurrentRandom().
  Real RandomValue(RandomGenerator& Random) const;
  Real RandomValue() const;
};
