// Any text through the full rewriting and the evaluation, with any parameter
// values: the engine must report every problem through its flags, never
// throw, and keep the promises its flags make; its compiled form agrees.
#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "formula/Formula.h"
#include "formula/SharedRandom.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const FormulaInput input = SplitFormulaInput(data, size);
  CurrentRandom().Seed(input.Seed);

  Formula parse;
  parse.PrepareFormula(input.Text, input.N);
  const bool hadError = parse.HasError;
  CheckCompiledAgrees(CompiledFormula::Prepare(input.Text, input.N), parse, input);
  if ((parse.UnbalancedBrackets || parse.BadNumber || parse.BadParameter || parse.BadRange) &&
      !parse.HasError) {
    FuzzFailure("an error-kind flag is set without HasError");
  }

  parse.EvaluateFormula(input.Values);
  if (hadError && (parse.ResultValue != 0 || parse.EvalFailed)) {
    FuzzFailure("evaluation ran although HasError was set");
  }
  if (parse.EvalFailed && (!parse.HasError || parse.ResultValue != 0)) {
    FuzzFailure("a failed evaluation left HasError unset or a result");
  }

  // The same formula with the same draws gives the same value.
  if (!parse.HasError) {
    const int32_t first = parse.ResultValue;
    Formula again;
    CurrentRandom().Seed(input.Seed);
    again.PrepareFormula(input.Text, input.N);
    again.EvaluateFormula(input.Values);
    if (again.ResultValue != first || again.HasError) {
      FuzzFailure("the same formula with the same draws evaluated differently");
    }
  }
  return 0;
}
