// Any text through the light rewriting that path conditions and parameter
// changes use, evaluated directly as the play engine does, with any
// parameter values, compiled and by the text; and the coded text turned
// back into words.
#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "formula/Formula.h"
#include "formula/SharedRandom.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const FormulaInput input = SplitFormulaInput(data, size);
  CurrentRandom().Seed(input.Seed);

  Formula parse;
  parse.PreparedText = Formula::EncodeFormula(input.Text);
  CheckCompiledAgrees(CompiledFormula::Encode(input.Text), parse, input);
  if (parse.PreparedText.size() < 2 || parse.PreparedText.front() != '(' ||
      parse.PreparedText.back() != ')') {
    FuzzFailure("an encoded formula is not enclosed in parentheses");
  }
  parse.EvaluateFormula(input.Values);
  if (parse.EvalFailed && (!parse.HasError || parse.ResultValue != 0)) {
    FuzzFailure("a failed evaluation left HasError unset or a result");
  }
  Formula::DisplayForm(parse.PreparedText);
  return 0;
}
