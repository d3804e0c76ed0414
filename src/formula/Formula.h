#pragma once
// The formula engine: rewrites formula text into its coded form and
// evaluates it against the 48 parameter values. It never throws to its
// callers and never shows anything: every problem ends up in its flags.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

class RandomGenerator;

// The longest formula a quest or a command may hold, in characters: bytes
// of its UTF-8 text (formulas are written in ASCII), without the blanks and
// line breaks around it. No quest formula comes near it; far longer ones
// make some preparations quadratic and fill memory for nothing. A quest
// holding a longer formula does not load; a longer text given to
// PrepareFormula (a "{...}" insert of a text) counts as faulty.
constexpr size_t MaxFormulaLength = 65536;
// The length MaxFormulaLength bounds, of 8-bit text and of UTF-16 text as
// it would be once converted (WideToAnsi).
size_t FormulaLength(std::string_view Text);
size_t FormulaLength(std::u16string_view Text);

// Replaces every occurrence of Pattern, scanning left to right without
// overlaps and without rescanning the replacement. An empty Text, a Text
// shorter than Pattern or an empty Pattern comes back unchanged.
std::string ReplaceAll(const std::string& Text, const std::string& Pattern,
                       const std::string& Replacement);
std::u16string ReplaceAll(const std::u16string& Text, const std::u16string& Pattern,
                          const std::u16string& Replacement);

class Formula {
public:
  static constexpr int ParameterCount = 48;

  std::string SourceText;
  std::string PreparedText;
  int32_t ResultValue = 0;
  bool IsTrivial = false;
  bool TextAltered = false;
  bool UnbalancedBrackets = false;
  bool BadNumber = false;
  bool BadParameter = false;
  bool BadRange = false;
  bool EvalFailed = false;
  bool HasError = false;

  Formula();

  void Reset();
  // The light rewriting: lower-case, operator words to codes, "(" ... ")".
  // Uses no engine state.
  static std::string EncodeFormula(const std::string& Text);
  // The full rewriting into PreparedText, with every flag set; N (1..48) is
  // the parameter a formula of which nothing is left stands for.
  void PrepareFormula(const std::string& Text, int N);
  // Parentheses between the 1-based positions First and Last (inclusive)
  // balance; true when Last < First.
  static bool IsBalanced(const std::string& Text, int First, int Last);
  // How loosely the operator character binds (1 tightest .. 9), -1 for a
  // character that is no operator.
  static int OperatorRank(char C);

  // Computes ResultValue from PreparedText; Values[k] is parameter k+1.
  // Does nothing while HasError is set; a failure sets EvalFailed and
  // HasError and leaves ResultValue 0. Ranges draw from Random, or from
  // CurrentRandom() when no generator is given.
  void EvaluateFormula(const std::array<int32_t, ParameterCount>& Values, RandomGenerator& Random);
  void EvaluateFormula(const int32_t* Values, RandomGenerator& Random);
  void EvaluateFormula(const std::array<int32_t, ParameterCount>& Values);
  void EvaluateFormula(const int32_t* Values);

  // The coded text turned back into words, as compared with SourceText.
  static std::string DisplayForm(const std::string& Coded);
};
