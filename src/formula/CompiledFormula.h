#pragma once
// A formula normalised once when a quest is compiled and evaluated many
// times afterwards, without rewriting its text again. It gives exactly what
// the text-rewriting evaluator (Formula) gives for the same text, values
// and generator state: the same value, the same failure flags and the same
// random draws in the same order.
//
// The prepared text is turned into a small program once: the descent the
// text-rewriting evaluator takes (split at the rightmost loosest operator,
// right operand first) is taken at compile time, with every parameter
// reference standing for its value. Where that descent could depend on the
// values themselves (a value glued to a digit or into a range literal, a
// negative value's "(0-" + v + ")" inside unbalanced brackets, a reference
// the substitution could still complete), the formula keeps the text and
// evaluates through Formula.
#include "support/Real.h"
#include <array>
#include <cstdint>
#include <string>
#include <vector>

class RandomGenerator;

struct FormulaResult {
  int32_t Value = 0;
  bool EvalFailed = false;
  bool HasError = false; // a failure of preparation or of evaluation
};

class CompiledFormula {
public:
  CompiledFormula() = default;

  // The full rewriting, as Formula::PrepareFormula(Text, N).
  static CompiledFormula Prepare(const std::string& Text, int N);
  // The light rewriting only, as Formula::EncodeFormula(Text) taken as
  // the prepared text (path conditions and change formulas).
  static CompiledFormula Encode(const std::string& Text);

  // Flags as the rewriting left them.
  bool IsTrivial() const { return Trivial; }
  bool HasError() const { return PreparationError; }
  const std::string& PreparedText() const { return Prepared; }
  // Whether evaluation runs the compiled program (no allocation, no text
  // rewritten) rather than the text-rewriting evaluator.
  bool IsCompiled() const { return Compiled; }

  // As Formula::EvaluateFormula(Values) on the prepared text, drawing
  // from Random; Values[k] is parameter k + 1 (48 values). Does nothing
  // (HasError set) when preparation failed.
  FormulaResult Evaluate(const int32_t* Values, RandomGenerator& Random) const;

  // One interval of a range value, Low <= High.
  struct Interval {
    int64_t Low;
    int64_t High;
  };
  // One step of the program, in the order the evaluation takes them.
  struct Step {
    uint8_t Code;
    char Operator;
    uint8_t Kinds;  // bits 0-1: the left operand's kind, bits 2-3: the right one's
    uint32_t First; // constant, parameter or interval index
    uint32_t Count; // intervals of a range constant
  };

private:
  friend class FormulaCompiler;

  std::string Prepared;
  bool Trivial = false;
  bool PreparationError = false;

  bool Compiled = false;
  uint8_t ResultKind = 0;
  std::vector<Step> Program;
  std::vector<int64_t> Wholes;
  std::vector<Real> Reals;
  std::vector<Interval> Intervals;
  // What one evaluation needs at most, known from the program: operands of
  // each kind held at once, and intervals made by "$" and unions.
  std::array<uint32_t, 3> Depth{};
  uint32_t WorkIntervals = 0;
};
