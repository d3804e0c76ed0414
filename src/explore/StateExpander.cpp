/*
 * Answers the draws of one played command with the outcome the odometer picks, multiplying its
 * probability into Share, so that replaying the command walks its draw tree leaf by leaf.
 */
#include "explore/StateExpander.h"

#include <algorithm>

int64_t ExploreDraws::Take(int64_t N, int64_t Drawn, const DrawClasses& Classes) {
  (void)Drawn;
  if (Idle > 0) {
    // Any value will do where nothing hangs on it: the smallest.
    Raws.push_back(0);
    return 0;
  }
  const DrawClassList classes(N, Classes);
  const int32_t chosen = static_cast<int32_t>(std::min<int64_t>(classes.Count(), Max));
  Sampled = Sampled || classes.Count() > chosen;
  // A sole class does not ask the odometer, as there is nothing to branch on. With 10 classes and
  // a Max of 4, the choice is among 4.
  const int64_t k = classes.Sampled(chosen > 1 ? Odometer.Choose(chosen) : 0, chosen);
  Share *= classes.Share(k);
  Raws.push_back(classes.Start(k));
  return classes.Start(k);
}

int32_t ExploreDraws::ChooseOutcome(const double* Shares, int32_t Count, bool Partial) {
  Sampled = Sampled || Partial;
  if (Count <= 1 || Idle > 0) {
    return 0;
  }
  const int32_t chosen = std::min(Count, Max);
  Sampled = Sampled || Count > chosen;
  const DrawClassList sample(Count, {});
  const auto k = static_cast<int32_t>(sample.Sampled(Odometer.Choose(chosen), chosen));
  Share *= Shares[k];
  return k;
}
