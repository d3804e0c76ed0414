#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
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

void Turn::ShowAnswers() {
  if (G.CurLocation <= 0) {
    return;
  }
  ClearAnswers();
  BuildParameterPanel();
  if (!OffersPaths()) {
    return;
  }
  ChosenAnswers chosen;
  ChooseAnswers(chosen);
  SortByShowOrder(chosen);
  // A path without an answer text is never put on the screen: alone, it is
  // the one FindAutomaticPath takes.
  for (int32_t k = 0; k < chosen.Count; ++k) {
    const AnswerCandidate& entry = *chosen.Picks[k];
    if (!Compiled.AnswerText(entry.PathIndex).empty()) {
      AddAnswer(entry.PathIndex, entry.Text, entry.Enabled);
    }
  }
  SelectFirstAnswer();
}

int32_t Turn::FindAutomaticPath() {
  if (G.CurLocation <= 0 || !OffersPaths()) {
    return 0;
  }
  // Only a path without an answer text can come out of the probe: without
  // one its draws change nothing, and a search need not branch on them.
  std::optional<IdleDraws> idle;
  if (G.Random.Hooked() != nullptr) {
    const std::vector<int32_t>& paths = PathsFrom(G.CurLocation);
    if (std::none_of(paths.begin(), paths.end(),
                     [this](int32_t j) { return Compiled.AnswerText(j).empty(); })) {
      idle.emplace(G.Random);
    }
  }
  ChosenAnswers chosen;
  ChooseAnswers(chosen);
  const int32_t path = chosen.Count == 1 && Compiled.AnswerText(chosen.Picks[0]->PathIndex).empty()
                           ? chosen.Picks[0]->PathIndex
                           : 0;
  SelectFirstAnswer();
  return path;
}

bool Turn::OffersPaths() const {
  return G.Phase == GamePhase::Walking || G.Phase == GamePhase::JustStarted;
}

void Turn::ChooseAnswers(ChosenAnswers& Chosen) {
  // The slots' paths are filled again as answers are added; a slot left
  // unfilled leads nowhere.
  std::fill(G.AnswerPath.begin() + 1, G.AnswerPath.end(), -1);
  const int32_t count = CollectCandidates();
  std::vector<AnswerCandidate>& candidates = S.CandidateBuffer;
  // Keyed once the list is complete: a key is a view into its own text.
  for (int32_t k = 0; k < count; ++k) {
    candidates[k].Key = TrimmedView(candidates[k].Text);
    candidates[k].Group = -1;
  }
  // Candidates with the same text form a group, which yields at most one
  // answer, drawn by weight; the groups draw in the order they first appear.
  Chosen.Count = 0;
  for (int32_t first = 0; first < count; ++first) {
    if (candidates[first].Group >= 0) {
      continue;
    }
    if (AnswerCandidate* picked = PickFromGroup(first, count)) {
      if (FindUnit(picked->Text, u'<') != std::u16string::npos) {
        EraseEvery(picked->Text, ColourOpen);
        EraseEvery(picked->Text, ColourClose);
      }
      Chosen.Picks[Chosen.Count++] = picked;
    }
  }
}

int32_t Turn::CollectCandidates() {
  // Only paths out of the current location can pass the first test, so only
  // they are visited, in index order. The buffers live on between calls, so
  // that the search for an automatic path builds no strings anew.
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
  return count;
}

AnswerCandidate* Turn::PickFromGroup(int32_t First, int32_t Count) {
  std::vector<AnswerCandidate>& candidates = S.CandidateBuffer;
  const std::u16string_view key = candidates[First].Key;
  auto probability = [this](const AnswerCandidate& Candidate) -> Real {
    return Model.Paths[Candidate.PathIndex]->Probability;
  };
  // Every candidate still ungrouped with this text joins; none before First
  // can have it, or it would have started the group.
  Real strongest = 0;
  for (int32_t k = First; k < Count; ++k) {
    AnswerCandidate& candidate = candidates[k];
    if (candidate.Group < 0 && SameUnits(candidate.Key, key)) {
      candidate.Group = First;
      if (const Real p = probability(candidate); p > strongest) {
        strongest = p;
      }
    }
  }
  // A member below a hundredth of the strongest takes no part in the draw.
  std::array<AnswerCandidate*, MaxCandidates + 1> eligible; // element 0 is never read
  int32_t eligibleCount = 0;
  for (int32_t k = First; k < Count; ++k) {
    if (candidates[k].Group == First && 100 * probability(candidates[k]) >= strongest) {
      eligible[++eligibleCount] = &candidates[k];
    }
  }
  const int32_t pick = PickByWeight(eligible.data(), eligibleCount);
  return pick > 0 ? eligible[pick] : nullptr;
}

void Turn::SortByShowOrder(ChosenAnswers& Chosen) {
  // Stable exchange sort: equal ShowOrder keeps the order of the groups.
  for (int32_t pass = 0; pass + 1 < Chosen.Count; ++pass) {
    for (int32_t k = 0; k + 1 < Chosen.Count - pass; ++k) {
      if (Chosen.Picks[k]->ShowOrder > Chosen.Picks[k + 1]->ShowOrder) {
        std::swap(Chosen.Picks[k], Chosen.Picks[k + 1]);
      }
    }
  }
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
      const int32_t t = ClampWeight(Trunc(static_cast<Real>(path.Probability) * 1000));
      // Two outcomes: taken (0 .. t) or not.
      const int64_t takenUpTo[2] = {0, int64_t{t} + 1};
      const bool both = t >= 0 && t < 999;
      const int64_t r = G.Random.Random(1000, {takenUpTo, both ? 2 : 1});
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
  const int64_t drawn = std::min<int64_t>(total, 4294967295LL);
  DrawClasses classes;
  std::array<int64_t, MaxCandidates + 2> starts;
  if (G.Random.Hooked() != nullptr) {
    // One outcome per path: the values below its running sum and not below
    // an earlier one's; the values above them all pick none.
    int64_t sum = 0;
    int64_t low = 0;
    int32_t count = 0;
    for (int32_t k = 1; k <= Count; ++k) {
      const Path& path = *Model.Paths[Candidates[k]->PathIndex];
      if (anyEnabled ? Candidates[k]->Enabled : path.AlwaysShow != 0) {
        sum += ClampWeight(NearbyInt(static_cast<Real>(path.Probability) * 1000));
        if (const int64_t high = std::min(sum, drawn); high > low) {
          starts[count++] = low;
          low = high;
        }
      }
    }
    if (low < drawn) {
      starts[count++] = low;
    }
    classes = {starts.data(), count};
  }
  const int64_t r = G.Random.Random(drawn, classes);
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
