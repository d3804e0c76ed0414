#include "formula/CompiledFormula.h"

#include "formula/CalcParseClass.h"

CompiledFormula CompiledFormula::Prepare(const std::string& Text, int N) {
  TCalcParse parse;
  parse.PrepareFormula(Text, N);
  CompiledFormula formula;
  formula.Prepared = parse.PreparedText;
  formula.Trivial = parse.IsTrivial;
  formula.PreparationError = parse.HasError;
  return formula;
}

CompiledFormula CompiledFormula::Encode(const std::string& Text) {
  CompiledFormula formula;
  formula.Prepared = TCalcParse::EncodeFormula(Text);
  return formula;
}

FormulaResult CompiledFormula::Evaluate(const int32_t* Values, TRandomGenerator& Random) const {
  FormulaResult result;
  if (PreparationError) {
    result.HasError = true;
    return result;
  }
  TCalcParse parse;
  parse.PreparedText = Prepared;
  parse.EvaluateFormula(Values, Random);
  result.Value = parse.ResultValue;
  result.EvalFailed = parse.EvalFailed;
  result.HasError = parse.HasError;
  return result;
}
