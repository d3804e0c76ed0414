#pragma once
// A formula normalised once when a quest is compiled and evaluated many
// times afterwards, without rewriting its text again. It gives exactly what
// the text-rewriting evaluator (TCalcParse) gives for the same text, values
// and generator state: the same value, the same failure flags and the same
// random draws in the same order.
#include <cstdint>
#include <string>

class TRandomGenerator;

struct FormulaResult {
  int32_t Value = 0;
  bool EvalFailed = false;
  bool HasError = false; // a failure of preparation or of evaluation
};

class CompiledFormula {
public:
  CompiledFormula() = default;

  // The full rewriting, as TCalcParse::PrepareFormula(Text, N).
  static CompiledFormula Prepare(const std::string& Text, int N);
  // The light rewriting only, as TCalcParse::EncodeFormula(Text) taken as
  // the prepared text (path conditions and change formulas).
  static CompiledFormula Encode(const std::string& Text);

  // Flags as the rewriting left them.
  bool IsTrivial() const { return Trivial; }
  bool HasError() const { return PreparationError; }
  const std::string& PreparedText() const { return Prepared; }

  // As TCalcParse::EvaluateFormula(Values) on the prepared text, drawing
  // from Random; Values[k] is parameter k + 1 (48 values). Does nothing
  // (HasError set) when preparation failed.
  FormulaResult Evaluate(const int32_t* Values, TRandomGenerator& Random) const;

private:
  std::string Prepared;
  bool Trivial = false;
  bool PreparationError = false;
};
