// Prepare and evaluate formulas as quests use them, and the hostile sizes
// the engine must finish within a second.
#include <benchmark/benchmark.h>

#include <array>
#include <string>

#include "formula/CompiledFormula.h"
#include "formula/Formula.h"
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
    Formula engine;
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
    Formula engine;
    engine.PreparedText = Formula::EncodeFormula(formula);
    engine.EvaluateFormula(Values);
    benchmark::DoNotOptimize(engine.ResultValue);
  }
  state.SetLabel(formula);
}
BENCHMARK(EncodeAndEvaluate)->DenseRange(0, 5);

// Formulas as a quest holds them: prepared once when the quest is compiled,
// evaluated at every probe. Each case is measured through the compiled form
// and through the text-rewriting evaluator on the same prepared text.
struct QuestFormula {
  const char* Text;
  bool Full; // the full rewriting (text choice, brace inserts), else the light one
};

const QuestFormula QuestFormulas[] = {
    {"[p1]>3 and [p2]<=[p5]", false},   // path condition
    {"[p3]+[2..5]", false},             // change formula with a range
    {"[p1] mod 3 + 1", true},           // text choice
    {"[p4] in [1..5;8;10..12]", false}, // condition on a range
    {"[1..3] and [7..9]", true},        // brace insert drawing from a union
    {"([p7] div 10) * [p2] - [p8] / 3", false},
};

CompiledFormula CompileQuestFormula(const QuestFormula& formula) {
  return formula.Full ? CompiledFormula::Prepare(formula.Text, 1)
                      : CompiledFormula::Encode(formula.Text);
}

void CompiledEvaluate(benchmark::State& state) {
  const QuestFormula& formula = QuestFormulas[state.range(0)];
  const CompiledFormula compiled = CompileQuestFormula(formula);
  RandomGenerator random;
  random.Seed(1);
  for (auto _ : state) {
    benchmark::DoNotOptimize(compiled.Evaluate(Values.data(), random));
  }
  state.SetLabel(formula.Text);
}
BENCHMARK(CompiledEvaluate)->DenseRange(0, 5);

// What compiling costs once per formula when a quest loads.
void CompileOnce(benchmark::State& state) {
  const QuestFormula& formula = QuestFormulas[state.range(0)];
  for (auto _ : state) {
    benchmark::DoNotOptimize(CompileQuestFormula(formula));
  }
  state.SetLabel(formula.Text);
}
BENCHMARK(CompileOnce)->DenseRange(0, 5);

void ReferenceEvaluate(benchmark::State& state) {
  const QuestFormula& formula = QuestFormulas[state.range(0)];
  const std::string prepared = CompileQuestFormula(formula).PreparedText();
  CurrentRandom().Seed(1);
  for (auto _ : state) {
    Formula engine;
    engine.PreparedText = prepared;
    engine.EvaluateFormula(Values);
    benchmark::DoNotOptimize(engine.ResultValue);
  }
  state.SetLabel(formula.Text);
}
BENCHMARK(ReferenceEvaluate)->DenseRange(0, 5);

// Must stay well below a second.
void MegabyteOperatorChain(benchmark::State& state) {
  std::string formula = "[p1]";
  while (formula.size() < 1000000) {
    formula += "+1";
  }
  for (auto _ : state) {
    Formula engine;
    engine.PreparedText = Formula::EncodeFormula(formula);
    engine.EvaluateFormula(Values);
    benchmark::DoNotOptimize(engine.ResultValue);
  }
}
BENCHMARK(MegabyteOperatorChain)->Unit(benchmark::kMillisecond);

// The slowest rewriting there is: every pass removes only the innermost pairs.
void NestedEmptyParentheses64K(benchmark::State& state) {
  const std::string formula = std::string(32768, '(') + std::string(32768, ')');
  for (auto _ : state) {
    Formula engine;
    engine.PrepareFormula(formula, 1);
    benchmark::DoNotOptimize(engine.IsTrivial);
  }
}
BENCHMARK(NestedEmptyParentheses64K)->Unit(benchmark::kMillisecond);

void DeepNesting(benchmark::State& state) {
  const std::string formula = std::string(static_cast<size_t>(state.range(0)), '(') + "[p1]*2" +
                              std::string(static_cast<size_t>(state.range(0)), ')');
  for (auto _ : state) {
    Formula engine;
    engine.PrepareFormula(formula, 1);
    engine.EvaluateFormula(Values);
    benchmark::DoNotOptimize(engine.ResultValue);
  }
}
BENCHMARK(DeepNesting)->Arg(10000)->Arg(30000)->Unit(benchmark::kMillisecond);
} // namespace
