#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string_view>

#include "formula/Formula.h"
#include "formula/SharedRandom.h"
#include "play/TextScan.h"
#include "play/Turn.h"
#include "quest/Quest.h"
#include "support/CodePage.h"
#include "support/Real.h"

namespace {

// A weight formed in extended precision, brought into the signed 32-bit
// range: infinities to the nearest end, NaN to 0.
int32_t ClampWeight(Real X) {
  if (IsNaN(X)) {
    return 0;
  }
  if (X >= static_cast<Real>(std::numeric_limits<int32_t>::max())) {
    return std::numeric_limits<int32_t>::max();
  }
  if (X <= static_cast<Real>(std::numeric_limits<int32_t>::min())) {
    return std::numeric_limits<int32_t>::min();
  }
  return static_cast<int32_t>(X);
}

const std::u16string ColourOpen = u"<clr>";
const std::u16string ColourClose = u"<clrEnd>";

} // namespace

int32_t Turn::ShowPaths(bool Probe) {
  int32_t Result = 0;
  if (G.CurLocation <= 0) {
    return 0;
  }
  if (!Probe) {
    ClearAnswers();
    BuildParameterPanel();
  }
  if (G.Phase != GamePhase::Walking && G.Phase != GamePhase::JustStarted) {
    return 0;
  }
  std::fill(G.AnswerPath.begin() + 1, G.AnswerPath.end(), -1);

  // Collect the candidates: only paths out of the current location can pass
  // the first test, so only they are visited, in index order. The buffers
  // live on between calls, so that a probe builds no strings anew.
  std::vector<AnswerCandidate>& candidates = S.CandidateBuffer;
  int32_t count = 0;
  // Looked up once; a miss is looked up (and reported) for every path.
  const int32_t found = Compiled.LocationIndex(G.CurLocation);
  for (int32_t j : PathsFrom(G.CurLocation)) {
    if (count >= MaxCandidates) {
      break; // the list is full: later paths are not examined at all
    }
    const Path& path = *Model.Paths[j];
    const int32_t here = found > 0 ? found : LocationIndexOf(G.CurLocation);
    if (here <= 0 || PathPassCount(Compiled, G, here, j) < 1) {
      continue;
    }
    if (!HasPathsLeft(LocationIndexOf(path.ToLocation))) {
      continue;
    }
    bool enabled = false;
    if (GatesOpen(G.ParValues, j)) {
      enabled = true;
    } else if (path.AlwaysShow == 0) {
      continue;
    }
    if (static_cast<int32_t>(candidates.size()) <= count) {
      candidates.emplace_back();
    }
    AnswerCandidate& candidate = candidates[count++];
    candidate.Enabled = enabled;
    candidate.PathIndex = j;
    candidate.ShowOrder = path.ShowOrder;
    SubstituteValuesInto(Compiled.AnswerText(j), false, candidate.Text);
  }

  // Group by text; each group yields at most one answer, drawn by weight.
  // The picks are kept as indices into the candidates.
  // Only the first count entries are ever read, each after it is written.
  std::array<std::u16string_view, MaxCandidates> keys;
  std::array<bool, MaxCandidates> grouped;
  std::array<int32_t, MaxCandidates> members;
  std::array<const AnswerCandidate*, MaxCandidates + 1> eligible; // element 0 is never read
  std::array<int32_t, MaxCandidates + 1> eligibleIndex;
  std::array<int32_t, MaxCandidates> chosen;
  std::fill_n(grouped.begin(), count, false);
  int32_t chosenCount = 0;
  for (int32_t k = 0; k < count; ++k) {
    keys[k] = TrimmedView(candidates[k].Text);
  }
  for (int32_t first = 0; first < count; ++first) {
    if (grouped[first]) {
      continue;
    }
    const std::u16string_view key = keys[first];
    int32_t memberCount = 0;
    for (int32_t k = first; k < count; ++k) {
      if (!grouped[k] && SameUnits(keys[k], key)) {
        grouped[k] = true;
        members[memberCount++] = k;
      }
    }
    Real strongest = 0;
    for (int32_t m = 0; m < memberCount; ++m) {
      const Real p = Model.Paths[candidates[members[m]].PathIndex]->Probability;
      if (p > strongest) {
        strongest = p;
      }
    }
    int32_t eligibleCount = 0;
    for (int32_t m = 0; m < memberCount; ++m) {
      const Real p = Model.Paths[candidates[members[m]].PathIndex]->Probability;
      if (100 * p >= strongest) {
        eligible[++eligibleCount] = &candidates[members[m]];
        eligibleIndex[eligibleCount] = members[m];
      }
    }
    const int32_t pick = PickByWeight(eligible.data(), eligibleCount);
    if (pick > 0) {
      AnswerCandidate& picked = candidates[eligibleIndex[pick]];
      if (FindUnit(picked.Text, u'<') != std::u16string::npos) {
        EraseEvery(picked.Text, ColourOpen);
        EraseEvery(picked.Text, ColourClose);
      }
      chosen[chosenCount++] = eligibleIndex[pick];
    }
  }

  if (!Probe) {
    // Stable exchange sort: equal ShowOrder keeps path order.
    for (int32_t pass = 0; pass + 1 < chosenCount; ++pass) {
      for (int32_t k = 0; k + 1 < chosenCount - pass; ++k) {
        if (candidates[chosen[k]].ShowOrder > candidates[chosen[k + 1]].ShowOrder) {
          std::swap(chosen[k], chosen[k + 1]);
        }
      }
    }
  }

  if (chosenCount == 1 && Compiled.AnswerText(candidates[chosen[0]].PathIndex).empty()) {
    Result = candidates[chosen[0]].PathIndex;
  } else if (!Probe) {
    for (int32_t k = 0; k < chosenCount; ++k) {
      const AnswerCandidate& entry = candidates[chosen[k]];
      if (!Compiled.AnswerText(entry.PathIndex).empty()) {
        AddAnswer(entry.PathIndex, entry.Text, entry.Enabled);
      }
    }
  }

  G.SelectedAnswer = G.AnswerCount >= 1 ? 1 : -1;
  UpdateHighlight();
  return Result;
}

bool Turn::GatesOpen(const ParameterValues& Values, int32_t PathIndex) {
  return Compiled.GatesOpen(PathIndex, Values.data() + 1, G.Random);
}

AnswerCandidate Turn::ChooseByWeight(const std::vector<AnswerCandidate>& Candidates,
                                     int32_t Count) {
  std::vector<const AnswerCandidate*> pointers(static_cast<size_t>(std::max(Count, 0)) + 1);
  for (int32_t k = 1; k <= Count; ++k) {
    pointers[k] = &Candidates[k];
  }
  const int32_t pick = PickByWeight(pointers.data(), Count);
  return pick > 0 ? Candidates[pick] : AnswerCandidate();
}

int32_t Turn::PickByWeight(const AnswerCandidate* const* Candidates, int32_t Count) {
  if (Count == 1) {
    const AnswerCandidate& only = *Candidates[1];
    const Path& path = *Model.Paths[only.PathIndex];
    if (only.Enabled || path.AlwaysShow != 0) {
      if (path.Probability >= 1.0) {
        return 1;
      }
      const int64_t r = G.Random.Random(1000);
      const int32_t t = ClampWeight(Trunc(static_cast<Real>(path.Probability) * 1000));
      return r <= t ? 1 : 0;
    }
  }
  bool anyEnabled = false;
  for (int32_t k = 1; k <= Count; ++k) {
    anyEnabled = anyEnabled || Candidates[k]->Enabled;
  }
  int64_t total = 0;
  for (int32_t k = 1; k <= Count; ++k) {
    const Path& path = *Model.Paths[Candidates[k]->PathIndex];
    const bool takesPart = anyEnabled ? Candidates[k]->Enabled : path.AlwaysShow != 0;
    if (takesPart) {
      total += ClampWeight(NearbyInt(static_cast<Real>(path.Probability) * 1000));
    }
  }
  const int64_t r = G.Random.Random(std::min<int64_t>(total, 4294967295LL));
  int64_t sum = 0;
  for (int32_t k = 1; k <= Count; ++k) {
    const Path& path = *Model.Paths[Candidates[k]->PathIndex];
    const bool takesPart = anyEnabled ? Candidates[k]->Enabled : path.AlwaysShow != 0;
    if (!takesPart) {
      continue;
    }
    const int32_t weight = ClampWeight(NearbyInt(static_cast<Real>(path.Probability) * 1000));
    if (sum + weight > r) {
      return k;
    }
    sum += weight;
  }
  return 0;
}

bool Turn::HasPathsLeft(int32_t LocationIndex) {
  // An absent location (index 0) never had paths; slot 0 is never read.
  if (LocationIndex <= 0) {
    return true;
  }
  const Location& location = *Model.Locations[LocationIndex];
  if (location.IsSuccess != 0 || location.IsFail != 0 || HasNoPaths(LocationIndex)) {
    return true;
  }
  // Only cells of paths out of this location's number can be non-zero.
  for (int32_t j : PathsFrom(location.Number)) {
    if (PathPassCount(Compiled, G, LocationIndex, j) >= 1) {
      return true;
    }
  }
  return false;
}

bool Turn::HasNoPaths(int32_t LocationIndex) {
  if (LocationIndex <= 0) {
    return true;
  }
  return PathsFrom(Model.Locations[LocationIndex]->Number).empty();
}
