// Prepare and evaluate formulas as quests use them, and the hostile sizes
// the engine must finish within a second.
#include <benchmark/benchmark.h>

#include <array>
#include <string>

#include "formula/CalcParseClass.h"
#include "formula/SharedRandom.h"

namespace {
const std::array<int32_t, 48> Values = {3, 4, -7, 10, 0, 1, 250, 99};

const char* const TypicalFormulas[] = {
    "[p1]+[p2]*2",
    "[p1] > 2 and [p2] < 5 or [p3] = -7",
    "[p4] in [1..5;8;10..12]",
    "([p7] div 10) mod 3 + [1..6]",
    "[p2]*0.75 + [p8]/3 - 1",
    "[p1] to [p4]",
};

void PrepareAndEvaluate(benchmark::State& state) {
  const char* formula = TypicalFormulas[state.range(0)];
  CurrentRandom().Seed(1);
  for (auto _ : state) {
    TCalcParse engine;
    engine.PrepareFormula(formula, 1);
    engine.EvaluateFormula(Values);
    benchmark::DoNotOptimize(engine.ResultValue);
  }
  state.SetLabel(formula);
}
BENCHMARK(PrepareAndEvaluate)->DenseRange(0, 5);

void EncodeAndEvaluate(benchmark::State& state) {
  const char* formula = TypicalFormulas[state.range(0)];
  CurrentRandom().Seed(1);
  for (auto _ : state) {
    TCalcParse engine;
    engine.PreparedText = TCalcParse::EncodeFormula(formula);
    engine.EvaluateFormula(Values);
    benchmark::DoNotOptimize(engine.ResultValue);
  }
  state.SetLabel(formula);
}
BENCHMARK(EncodeAndEvaluate)->DenseRange(0, 5);

// Must stay well below a second.
void MegabyteOperatorChain(benchmark::State& state) {
  std::string formula = "[p1]";
  while (formula.size() < 1000000) {
    formula += "+1";
  }
  for (auto _ : state) {
    TCalcParse engine;
    engine.PreparedText = TCalcParse::EncodeFormula(formula);
    engine.EvaluateFormula(Values);
    benchmark::DoNotOptimize(engine.ResultValue);
  }
}
BENCHMARK(MegabyteOperatorChain)->Unit(benchmark::kMillisecond);

// The slowest rewriting there is: every pass removes only the innermost pairs.
void NestedEmptyParentheses64K(benchmark::State& state) {
  const std::string formula = std::string(32768, '(') + std::string(32768, ')');
  for (auto _ : state) {
    TCalcParse engine;
    engine.PrepareFormula(formula, 1);
    benchmark::DoNotOptimize(engine.IsTrivial);
  }
}
BENCHMARK(NestedEmptyParentheses64K)->Unit(benchmark::kMillisecond);

void DeepNesting(benchmark::State& state) {
  const std::string formula = std::string(static_cast<size_t>(state.range(0)), '(') + "[p1]*2" +
                              std::string(static_cast<size_t>(state.range(0)), ')');
  for (auto _ : state) {
    TCalcParse engine;
    engine.PrepareFormula(formula, 1);
    engine.EvaluateFormula(Values);
    benchmark::DoNotOptimize(engine.ResultValue);
  }
}
BENCHMARK(DeepNesting)->Arg(10000)->Arg(30000)->Unit(benchmark::kMillisecond);
} // namespace
