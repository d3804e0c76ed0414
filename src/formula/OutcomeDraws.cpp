#include "formula/OutcomeDraws.h"

#include <algorithm>
#include <tuple>

namespace {

// Evaluations of one formula are cheap, but a formula of several wide
// ranges has very many combinations: beyond these, its draws are sampled.
constexpr int32_t ValuesPerDraw = 1024;
constexpr int32_t CombinationLimit = 4096;

// Takes the draws of one evaluation as the odometer says.
class FormulaDraws final : public DrawHook {
public:
  int64_t Take(int64_t N, int64_t Drawn, const DrawClasses& Classes) override {
    (void)Drawn;
    const DrawClassList classes(N, Classes);
    const int32_t chosen = static_cast<int32_t>(std::min<int64_t>(classes.Count(), ValuesPerDraw));
    Partial = Partial || classes.Count() > chosen;
    const int64_t k = classes.Sampled(Odometer.Choose(chosen), chosen);
    Share *= classes.Share(k);
    Raws.push_back(classes.Start(k));
    return classes.Start(k);
  }

  DrawOdometer Odometer;
  std::vector<int64_t> Raws;
  double Share = 1;
  bool Partial = false;
};

struct Outcome {
  FormulaResult Result;
  double Share = 0;
  std::vector<int64_t> Raws; // of its first combination
};

auto KeyOf(const FormulaResult& Result) {
  return std::make_tuple(Result.HasError, Result.EvalFailed, Result.Value);
}

} // namespace

FormulaResult EvaluateByOutcome(const CompiledFormula& Formula, const int32_t* Values,
                                RandomGenerator& Random, DrawHook& Brancher) {
  // A hook of its own for each evaluation: it allocates only once the
  // formula draws. (A thread-local one, an object with virtual functions in
  // MinGW's emulated thread-local storage, crashed the Windows build.)
  FormulaDraws draws;
  Random.SetHook(&draws);
  // Most formulas draw nothing: one evaluation says so.
  const FormulaResult first = Formula.Evaluate(Values, Random);
  if (draws.Odometer.Taken().empty()) {
    Random.SetHook(&Brancher);
    return first;
  }
  // Every combination first, then the equal results merged: a draw of many
  // values must not cost the square of its count.
  std::vector<Outcome> outcomes{{first, draws.Share, draws.Raws}};
  int32_t combinations = 1;
  while (draws.Odometer.Advance()) {
    draws.Raws.clear();
    draws.Share = 1;
    const FormulaResult result = Formula.Evaluate(Values, Random);
    outcomes.push_back({result, draws.Share, draws.Raws});
    if (++combinations >= CombinationLimit) {
      draws.Partial = draws.Partial || draws.Odometer.Advance();
      break;
    }
  }
  Random.SetHook(&Brancher);

  // Smallest result first, so that sampling keeps the two ends; a merged
  // outcome keeps the draws of its first combination, and its share sums
  // the combinations in the order they were drawn.
  std::stable_sort(outcomes.begin(), outcomes.end(), [](const Outcome& A, const Outcome& B) {
    return KeyOf(A.Result) < KeyOf(B.Result);
  });
  size_t kept = 0;
  for (size_t i = 1; i < outcomes.size(); ++i) {
    if (KeyOf(outcomes[i].Result) == KeyOf(outcomes[kept].Result)) {
      outcomes[kept].Share += outcomes[i].Share;
    } else if (++kept != i) {
      outcomes[kept] = std::move(outcomes[i]);
    }
  }
  outcomes.resize(kept + 1);
  std::vector<double> shares;
  shares.reserve(outcomes.size());
  for (const Outcome& outcome : outcomes) {
    shares.push_back(outcome.Share);
  }
  const Outcome& taken = outcomes[Brancher.ChooseOutcome(
      shares.data(), static_cast<int32_t>(shares.size()), draws.Partial)];
  for (const int64_t raw : taken.Raws) {
    Brancher.Note(raw);
  }
  return taken.Result;
}
