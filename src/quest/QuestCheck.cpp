/*
 * Examines a quest without playing it and returns a sorted list of findings, from a missing start
 * location to paths that weigh too little to be drawn. Run indexes locations and paths by number
 * and then makes its checks in a fixed order, since later checks use the start slots and reachable
 * numbers that earlier ones collect. FormulaBounds supplies the interval of values that a
 * parameter or a prepared formula can take, and gives no answer where it cannot tell. The
 * functions at the end turn findings into names and lines of text.
 */
#include "quest/QuestCheck.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <optional>
#include <set>

#include "formula/Formula.h"
#include "formula/FormulaValue.h"
#include "formula/SharedRandom.h"
#include "quest/Quest.h"
#include "support/CodePage.h"
#include "support/Real.h"

namespace {

using ParameterValues = std::array<int32_t, Formula::ParameterCount>;

// How play uses a formula: conditions and changes go through the light
// rewriting, text formulas and braces through the full one.
enum class FormulaUse { Condition, Change, TextChoice, Brace };

std::string NumberList(const std::vector<int32_t>& Numbers) {
  std::string list;
  for (size_t i = 0; i < Numbers.size(); ++i) {
    list += (i == 0 ? "" : ", ") + std::to_string(Numbers[i]);
  }
  return list;
}

// One value prints as a single number: 3 and 3 give "3", while 3 and 7 give "3..7".
std::string Band(int64_t From, int64_t To) {
  return From == To ? std::to_string(From) : std::to_string(From) + ".." + std::to_string(To);
}

bool IsEnding(const Location& Node) {
  return Node.IsSuccess != 0 || Node.IsFail != 0;
}

// For locations that IsEnding accepts: without IsSuccess the name is the failure one, and success
// wins when both flags are set.
const char* EndingName(const Location& Node) {
  return Node.IsSuccess != 0 ? "success location" : "failure location";
}

// --- Possible results of a prepared formula, without playing it.
//
// A value is a closed interval of the numbers a (sub)formula can give, and
// whether it is a range (a range turns into a random member where a number
// is needed, and unions instead of and-ing). Anything this does not follow
// gives no answer, so a finding is only made when the result is certain.
struct ValueInterval {
  Real Low = 0;
  Real High = 0;
  bool IsRange = false;
};
using MaybeInterval = std::optional<ValueInterval>;

// Eval goes one level deeper for a bracket pair and for an operand, so this limits the recursion
// on long formulas. Beyond it there is no answer.
constexpr int MaxFormulaDepth = 200;

class FormulaBounds {
public:
  explicit FormulaBounds(const Quest& Game) {
    for (int32_t i = 1; i <= Quest::ParameterCount; ++i) {
      const Parameter& p = Game.Parameters[i];
      Real low = 0;
      Real high = 0;
      // When a start range exists its outer bounds count and StartValue is ignored, as in the
      // StartValues of the checker.
      if (p.StartRange.Count > 0) {
        low = static_cast<Real>(p.StartRange.LowBound());
        high = static_cast<Real>(p.StartRange.HighBound());
      } else {
        low = high = p.StartValue;
      }
      // Every change is clamped to Min..Max; only the start value may lie
      // outside, and inactive parameters keep it.
      if (p.Active != 0) {
        // Min and Max are ordered by value first, so bounds stored in reverse still give a proper
        // interval. A start value of 50 with bounds 0..10 gives 0..50.
        low = std::min<Real>(low, std::min(p.Min, p.Max));
        high = std::max<Real>(high, std::max(p.Min, p.Max));
      }
      ParameterBounds[i] = {Trunc(low), Trunc(high), false};
    }
  }

  // The values parameter N can ever take.
  const ValueInterval& BoundsOf(int32_t N) const { return ParameterBounds[N]; }

  // The interval of ResultValue, or nothing when it cannot be told.
  std::optional<std::pair<int64_t, int64_t>> ResultOf(const std::string& Prepared) {
    const MaybeInterval value = Eval(Prepared, 0);
    if (!value) {
      return std::nullopt;
    }
    // The ends are cut to the limits and then moved outwards to whole numbers, so 1.5..2.5 becomes
    // 1..3. Whichever way a result in between is rounded, it stays inside.
    const Real low = std::clamp(value->Low, Real(-2000000000.0), Real(2000000000.0));
    const Real high = std::clamp(value->High, Real(-2000000000.0), Real(2000000000.0));
    return std::make_pair(static_cast<int64_t>(Floor(low)), static_cast<int64_t>(Ceil(high)));
  }

private:
  // The smallest single interval that holds both; a gap between the two becomes part of it.
  static MaybeInterval Hull(const ValueInterval& A, const ValueInterval& B, bool IsRange) {
    return ValueInterval{std::min(A.Low, B.Low), std::max(A.High, B.High), IsRange};
  }

  // The operations passed in here have their extremes at the ends of the operands, so the end
  // results are enough: -2..3 times 4..5 gives -8, -10, 12 and 15, hence -10..15. An end that
  // IsFinite rejects gives no answer.
  static MaybeInterval Corners(Real a, Real b, Real c, Real d) {
    const Real low = std::min({a, b, c, d});
    const Real high = std::max({a, b, c, d});
    if (!IsFinite(low) || !IsFinite(high)) {
      return std::nullopt;
    }
    return ValueInterval{low, high, false};
  }

  // Tries the forms of a text in turn: empty, a lone parameter reference, a literal, a bracketed
  // whole, and last a split at one operator with both halves evaluated. The order matters, since a
  // split is right only for a text that is none of the others.
  MaybeInterval Eval(const std::string& Text, int Depth) {
    if (Depth > MaxFormulaDepth) {
      return std::nullopt;
    }
    // An operator without a left side thus works on 0: "-[p3]" is 0 minus parameter 3.
    if (Text.empty()) {
      return ValueInterval{0, 0, false};
    }
    // The first closing bracket must be the last character. "[p1]+[p2]" begins and ends like a
    // reference too, but it has an earlier closing bracket and goes on to the split.
    if (Text.size() >= 4 && Text[0] == '[' && Text[1] == 'p' && Text.back() == ']' &&
        Text.find(']') == Text.size() - 1) {
      const std::string digits = Text.substr(2, Text.size() - 3);
      // The digits are tested before stoi, which throws when it finds no number. Two digits are
      // enough for 1..48.
      if (digits.empty() || digits.size() > 2 ||
          !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
      }
      const int n = std::stoi(digits);
      if (n < 1 || n > Quest::ParameterCount) {
        return std::nullopt;
      }
      return ParameterBounds[n];
    }
    // Play puts the values in before it reads literals, so a range literal
    // next to a reference may read as one literal there: no answer then.
    if (Text.size() >= 2 && Text.front() == '[' && Text[1] != 'p' && Text.back() == ']' &&
        Text[Text.rfind('[') + 1] != 'p' && Text.find("[p") != std::string::npos) {
      return std::nullopt;
    }
    // Without a 'p' the text holds no reference, so it may be a literal. One that ParseLiteral
    // refuses goes on to the brackets and operators below.
    if (Text.find('p') == std::string::npos) {
      try {
        FormulaValue literal;
        if (literal.ParseLiteral(Text)) {
          if (literal.IsNumber) {
            return ValueInterval{literal.Number, literal.Number, false};
          }
          if (literal.RangeValue.Count == 0) {
            return std::nullopt;
          }
          // Only the outer ends of the range are kept. Values in its gaps count as possible, which
          // can hide a finding but not cause a false one.
          return ValueInterval{static_cast<Real>(literal.RangeValue.LowBound()),
                               static_cast<Real>(literal.RangeValue.HighBound()), true};
        }
      } catch (const std::exception&) {
        return std::nullopt;
      }
    }
    const int length = static_cast<int>(Text.size());
    // The outer brackets are dropped only when IsBalanced accepts what lies between them, as in
    // "([p1]+2)". A text such as "([p1])+([p2])" has to be split at its plus instead.
    if (length >= 2 && Text.front() == '(' && Text.back() == ')' &&
        Formula::IsBalanced(Text, 2, length - 1)) {
      return Eval(Text.substr(1, Text.size() - 2), Depth + 1);
    }
    const size_t split = FindSplit(Text);
    if (split == std::string::npos) {
      return std::nullopt;
    }
    // The operator at split belongs to neither half. If one half has no answer, the whole has
    // none.
    const MaybeInterval right = Eval(Text.substr(split + 1), Depth + 1);
    if (!right) {
      return std::nullopt;
    }
    const MaybeInterval left = Eval(Text.substr(0, split), Depth + 1);
    if (!left) {
      return std::nullopt;
    }
    return Apply(Text[split], *left, *right);
  }

  // The rightmost of the loosest operators outside all brackets.
  static size_t FindSplit(const std::string& Text) {
    int parens = 0;
    int brackets = 0;
    int best = 0;
    size_t found = std::string::npos;
    for (size_t i = 0; i < Text.size(); ++i) {
      const char c = Text[i];
      parens += c == '(' ? 1 : c == ')' ? -1 : 0;
      brackets += c == '[' ? 1 : c == ']' ? -1 : 0;
      if (parens == 0 && brackets == 0) {
        const int rank = Formula::OperatorRank(c);
        // A higher rank binds more loosely, and rank 0 marks a character that is no operator. The
        // >= takes the later of two equals, so "8-3-2" splits at the second minus and gives 3,
        // where a split at the first would give 7.
        if (rank >= best && rank > 0) {
          best = rank;
          found = i;
        }
      }
    }
    return found;
  }

  static MaybeInterval Apply(char Operator, const ValueInterval& Left, const ValueInterval& Right) {
    const ValueInterval flag{0, 1, false};
    // In the cases below the left operand is a..b and the right one c..d.
    const Real a = Left.Low, b = Left.High, c = Right.Low, d = Right.High;
    switch (Operator) {
    case '+':
      return Corners(a + c, b + d, a + c, b + d);
    case '-':
      // The lowest difference uses the high end of the right side: 5..7 minus 1..2 gives 3..6.
      return Corners(a - d, b - c, a - d, b - c);
    case '*':
      return Corners(a * c, a * d, b * c, b * d);
    case '/':
      // Quotients have no bound near a divisor of 0, so a divisor interval that holds 0 gives no
      // answer. Otherwise the extremes lie at the ends.
      if (c <= 0 && d >= 0) {
        return std::nullopt;
      }
      return Corners(a / c, a / d, b / c, b / d);
    case 'f': {
      if (c <= 0 && d >= 0) {
        return std::nullopt;
      }
      MaybeInterval q = Corners(a / c, a / d, b / c, b / d);
      if (q) {
        // Truncation keeps the order of values, so cutting the two ends is enough: 7..9 by 2 gives
        // 3.5..4.5 and then 3..4.
        q->Low = Trunc(q->Low);
        q->High = Trunc(q->High);
      }
      return q;
    }
    case 'g': {
      // The divisor is cut to a whole number before the test for 0, so a divisor of 0.5 counts as
      // 0 and gives no answer.
      const Real dl = Trunc(c);
      const Real dh = Trunc(d);
      if (dl <= 0 && dh >= 0) {
        return std::nullopt;
      }
      // The result is taken to be smaller in size than the divisor and to have the sign of the
      // left operand. For -3..10 by 4..6 the bound is 5 and the interval -5..5.
      const Real bound = std::max(Abs(dl), Abs(dh)) - 1;
      return ValueInterval{a < 0 ? -bound : 0, b > 0 ? bound : 0, false};
    }
    // The ends may come in either order: 9$4 gives 4..9.
    case '$': {
      // The ends are rounded numbers or the bounds of ranges.
      const Real low = std::min(RoundHalfAway(a), RoundHalfAway(c));
      const Real high = std::max(RoundHalfAway(b), RoundHalfAway(d));
      return ValueInterval{low, high, true};
    }
    case '&':
    case '|':
      if (!Left.IsRange && !Right.IsRange) {
        return flag;
      }
      // With a range on either side the result spans both operands, so 1..3 with 8..9 gives 1..9,
      // gap included.
      return Hull({Trunc(a), Trunc(b), true}, {Trunc(c), Trunc(d), true}, true);
    case '<':
    case '>':
    case '=':
    case 'b':
    case 'c':
    case 'e':
    case '#':
      // These results are 0 or 1; no attempt is made to tell which, even where the operands would
      // settle it.
      return flag;
    default:
      return std::nullopt;
    }
  }

  std::array<ValueInterval, Quest::ParameterCount + 1> ParameterBounds{};
};

// --- The checker.
class QuestChecker {
public:
  explicit QuestChecker(const Quest& Game) : Model(Game), Bounds(Game) {
    for (int32_t i = 1; i <= Quest::ParameterCount; ++i) {
      const Parameter& p = Game.Parameters[i];
      // StartValues counts from 0, so parameter i goes to i - 1. Of a start range only the low end
      // is used, cut to 32 bits.
      StartValues[i - 1] = p.StartRange.Count > 0
                               ? static_cast<int32_t>(std::clamp<int64_t>(p.StartRange.LowBound(),
                                                                          INT32_MIN, INT32_MAX))
                               : p.StartValue;
    }
    LocationCount = Game.LocationsInUse();
    PathCount = Game.PathsInUse();
    // A load that failed part way can leave empty slots at the end. The counts drop to the last
    // filled slot, because LocationAt and PathAt dereference a slot without testing it.
    while (LocationCount > 0 && !Game.Locations[LocationCount]) {
      --LocationCount;
    }
    while (PathCount > 0 && !Game.Paths[PathCount]) {
      --PathCount;
    }
  }

  std::vector<QuestFinding> Run() {
    // Evaluating formulas draws from the shared generator; a check must not
    // change what a game played afterwards on this thread draws.
    const uint32_t randomState = CurrentRandom().GetState();
    // IndexLocations comes first because the checks look up PlaySlot and PathsFrom.
    // CheckStartLocations fills Starts for CheckReachability, which in turn fills Reached for
    // CheckOpenPaths, so these three keep their order.
    IndexLocations();
    CheckStartLocations();
    CheckLocationNumbers();
    CheckWaysOut();
    CheckPathEnds();
    CheckReachability();
    CheckOpenPaths();
    CheckFormulas();
    CheckViewStrings();
    CheckWeights();
    CurrentRandom().SetState(randomState);
    // The sort is stable, so findings on the same subject and slot stay in the order in which the
    // checks made them.
    std::stable_sort(Findings.begin(), Findings.end(),
                     [](const QuestFinding& x, const QuestFinding& y) {
                       if (x.Subject != y.Subject) {
                         return x.Subject < y.Subject;
                       }
                       return x.Slot < y.Slot;
                     });
    // The findings are moved out and the indexes stay filled, so a checker serves for one run.
    return std::move(Findings);
  }

private:
  const Location& LocationAt(int32_t Slot) const { return *Model.Locations[Slot]; }
  const Path& PathAt(int32_t Slot) const { return *Model.Paths[Slot]; }

  void Add(QuestFindingKind Kind, QuestSubject Subject, int32_t Number, int32_t Slot,
           std::string Reason, std::string Place = {}, std::string Expression = {}) {
    // The braces follow the member order of QuestFinding, where Place comes before Reason, unlike
    // the parameters above.
    Findings.push_back(
        {Kind, Subject, Number, Slot, std::move(Place), std::move(Reason), std::move(Expression)});
  }
  void AddLocation(QuestFindingKind Kind, int32_t Slot, std::string Reason) {
    Add(Kind, QuestSubject::Location, LocationAt(Slot).Number, Slot, std::move(Reason));
  }
  void AddPath(QuestFindingKind Kind, int32_t Slot, std::string Reason) {
    Add(Kind, QuestSubject::Path, PathAt(Slot).Number, Slot, std::move(Reason));
  }
  std::string PathName(int32_t Slot) const { return QuestPathName(PathAt(Slot).Number, Slot); }

  // Play finds a location by its number, and the highest slot wins.
  void IndexLocations() {
    for (int32_t i = 1; i <= LocationCount; ++i) {
      // Slots are visited in ascending order, so plain assignment leaves the highest one.
      // SlotsOfNumber keeps them all, and its last entry is the slot that play uses.
      PlaySlot[LocationAt(i).Number] = i;
      SlotsOfNumber[LocationAt(i).Number].push_back(i);
    }
    for (int32_t j = 1; j <= PathCount; ++j) {
      PathsFrom[PathAt(j).FromLocation].push_back(j);
    }
  }
  // False for a location that a higher slot with the same number hides from play. at() would throw
  // for a number that is not indexed, but IndexLocations has entered the number of every slot up
  // to LocationCount.
  bool IsPlaySlot(int32_t Slot) const { return PlaySlot.at(LocationAt(Slot).Number) == Slot; }
  // 0 means that no location has the number; slots begin at 1.
  int32_t PlaySlotOf(int32_t Number) const {
    const auto found = PlaySlot.find(Number);
    return found == PlaySlot.end() ? 0 : found->second;
  }
  size_t PathsOutOf(int32_t Number) const {
    const auto found = PathsFrom.find(Number);
    return found == PathsFrom.end() ? 0 : found->second.size();
  }

  void CheckStartLocations() {
    for (int32_t i = 1; i <= LocationCount; ++i) {
      if (LocationAt(i).IsStart != 0) {
        Starts.push_back(i);
      }
    }
    if (Starts.empty()) {
      // A finding on the quest as a whole has neither number nor slot, so both are 0.
      Add(QuestFindingKind::NoStartLocation, QuestSubject::Quest, 0, 0,
          "no start location: the game cannot start");
      return;
    }
    if (Starts.size() > 1) {
      std::vector<int32_t> numbers;
      for (int32_t slot : Starts) {
        numbers.push_back(LocationAt(slot).Number);
      }
      // Each start location gets its own finding, and each finding lists the numbers of all of
      // them.
      for (int32_t slot : Starts) {
        AddLocation(QuestFindingKind::SeveralStartLocations, slot,
                    "one of " + std::to_string(Starts.size()) + " start locations (" +
                        NumberList(numbers) + "): the game cannot start");
      }
    }
  }

  void CheckLocationNumbers() {
    for (const auto& [number, slots] : SlotsOfNumber) {
      if (slots.size() < 2) {
        continue;
      }
      // The last slot is the one play uses and gets no finding: slots 2, 5 and 9 give findings for
      // 2 and 5.
      for (size_t k = 0; k + 1 < slots.size(); ++k) {
        AddLocation(QuestFindingKind::DuplicateLocationNumber, slots[k],
                    "number " + std::to_string(number) + " is used by the locations in slots " +
                        NumberList(slots) + ": play always goes to slot " +
                        std::to_string(slots.back()) + ", never to slot " +
                        std::to_string(slots[k]));
      }
    }
  }

  void CheckWaysOut() {
    for (int32_t i = 1; i <= LocationCount; ++i) {
      // Paths belong to a number and not to a slot, so only the location that play finds under the
      // number is judged. The hidden ones are reported by CheckLocationNumbers.
      if (!IsPlaySlot(i)) {
        continue;
      }
      const Location& location = LocationAt(i);
      const size_t out = PathsOutOf(location.Number);
      if (IsEnding(location) && out > 0) {
        AddLocation(QuestFindingKind::EndingWithPathsOut, i,
                    std::string(EndingName(location)) + " with " + std::to_string(out) +
                        (out == 1 ? " path" : " paths") +
                        " out: the game ends here, so they are never offered");
      } else if (!IsEnding(location) && out == 0) {
        AddLocation(QuestFindingKind::DeadEnd, i,
                    "no path leads out and it is neither a success nor a failure location: "
                    "a game that gets here is stuck");
      }
    }
  }

  void CheckPathEnds() {
    for (int32_t j = 1; j <= PathCount; ++j) {
      const Path& path = PathAt(j);
      // The two ends are tested independently, so one path can get both findings.
      if (PlaySlotOf(path.FromLocation) == 0) {
        AddPath(QuestFindingKind::PathFromMissingLocation, j,
                "starts at location " + std::to_string(path.FromLocation) +
                    ", which does not exist: it is never offered");
      }
      if (PlaySlotOf(path.ToLocation) == 0) {
        AddPath(QuestFindingKind::PathToMissingLocation, j,
                "leads to location " + std::to_string(path.ToLocation) +
                    ", which does not exist: a game that takes it is stuck");
      }
    }
  }

  // Walks every path whatever its condition; a game ends on arriving at a
  // success or failure location, so nothing leads on from one.
  void CheckReachability() {
    if (Starts.empty()) {
      return; // every location would be reported; the missing start says it all
    }
    std::set<int32_t> reached;
    std::deque<int32_t> queue;
    for (int32_t slot : Starts) {
      // The walk goes over numbers, since paths name their ends by number. Start locations that
      // share a number enter once.
      if (reached.insert(LocationAt(slot).Number).second) {
        queue.push_back(LocationAt(slot).Number);
      }
    }
    while (!queue.empty()) {
      const int32_t number = queue.front();
      queue.pop_front();
      const int32_t slot = PlaySlotOf(number);
      if (slot == 0 || IsEnding(LocationAt(slot))) {
        continue;
      }
      const auto out = PathsFrom.find(number);
      if (out == PathsFrom.end()) {
        continue;
      }
      for (int32_t j : out->second) {
        const int32_t to = PathAt(j).ToLocation;
        // insert tells whether the number is new, so a location is queued once and the walk ends
        // even when paths form a loop. Ends at missing locations are left to CheckPathEnds.
        if (PlaySlotOf(to) != 0 && reached.insert(to).second) {
          queue.push_back(to);
        }
      }
    }
    // Kept for CheckOpenPaths. Without a start location it stays empty, and that check then
    // reports nothing.
    Reached = reached;
    for (int32_t i = 1; i <= LocationCount; ++i) {
      if (!IsPlaySlot(i) || reached.count(LocationAt(i).Number) != 0) {
        continue;
      }
      const Location& location = LocationAt(i);
      if (IsEnding(location)) {
        AddLocation(QuestFindingKind::UnreachableEnding, i,
                    std::string(EndingName(location)) +
                        " that no path from the start reaches, whatever the conditions");
      } else {
        AddLocation(QuestFindingKind::UnreachableLocation, i,
                    "no path from the start reaches it, whatever the conditions");
      }
    }
  }

  // --- Locations a game reaches where no path out can be open, judged from
  // the values the parameters can have there and the paths' gates alone
  // (conditions aside, so that a finding is certain).
  using RangeTable = std::array<std::pair<int64_t, int64_t>, Quest::ParameterCount + 1>;

  // Anywhere: every value a parameter can take. At the start, before any
  // answer: its start values, unless the start location changes it.
  RangeTable RangesAt(const Location& Node, bool AtStart) const {
    RangeTable ranges{};
    for (int32_t i = 1; i <= Quest::ParameterCount; ++i) {
      const ValueInterval& any = Bounds.BoundsOf(i);
      ranges[i] = {static_cast<int64_t>(any.Low), static_cast<int64_t>(any.High)};
      const Parameter& p = Model.Parameters[i];
      const ParameterDelta& change = Node.Deltas[i];
      // The full bounds stay when this is not the start or when the start location itself may
      // change the parameter. Otherwise they are narrowed below to the start value or start range.
      if (!AtStart || change.Amount != 0 || change.IsFormula != 0 || change.IsAssign != 0) {
        continue;
      }
      int64_t low = p.StartValue;
      int64_t high = p.StartValue;
      if (p.StartRange.Count > 0) {
        low = p.StartRange.LowBound();
        high = p.StartRange.HighBound();
      }
      // A start value beyond the bounds may be brought back within them.
      const int64_t min = std::min(p.Min, p.Max);
      const int64_t max = std::max(p.Min, p.Max);
      // Covers the start value both as it stands and brought within the bounds: 15 with bounds
      // 0..10 gives 10..15.
      ranges[i] = {std::min(low, std::clamp(low, min, max)),
                   std::max(high, std::clamp(high, min, max))};
    }
    return ranges;
  }

  static bool PassesGate(int64_t Value, const ParameterDelta& Gate) {
    // Of mask bits 0..8, those that are set must also be set in the value: mask 5 lets 7 through
    // but not 6. Higher mask bits are ignored.
    for (uint32_t bit = 0; bit <= 8; ++bit) {
      const uint32_t flag = 1u << bit;
      if ((static_cast<uint32_t>(Gate.GateMask) & flag) != 0 &&
          (static_cast<uint32_t>(Value) & flag) == 0) {
        return false;
      }
    }
    auto listed = [](const ValueList& List, auto Matches) {
      // The lists count from 1, and the second test keeps k inside Values when Count is larger
      // than the storage.
      for (int32_t k = 1; k <= List.Count && k < static_cast<int32_t>(List.Values.size()); ++k) {
        if (Matches(static_cast<int64_t>(List.Values[k]))) {
          return true;
        }
      }
      return false;
    };
    // An empty list lets every value pass. Otherwise being listed has to agree with Include: with
    // the list 3, 4 the value 4 passes for Include 1 and fails for Include 0.
    if (Gate.ValueGate.Count > 0 && listed(Gate.ValueGate, [Value](int64_t v) {
                                      return v == Value;
                                    }) != (Gate.ValueGate.Include != 0)) {
      return false;
    }
    // A divisor of 0 is not divided by; it matches the value 0 alone.
    if (Gate.ModGate.Count > 0 && listed(Gate.ModGate, [Value](int64_t d) {
                                    return d == 0 ? Value == 0 : Value % d == 0;
                                  }) != (Gate.ModGate.Include != 0)) {
      return false;
    }
    return true;
  }

  // Whether some value of Low..High passes the gate's lists and mask. A
  // range too wide to try value by value only fails on a list of allowed
  // values that holds none of it.
  static bool SomeValuePasses(int64_t Low, int64_t High, const ParameterDelta& Gate) {
    constexpr int64_t MaxTried = 100000;
    // Up to 100001 values are tried one by one, which settles the mask and both lists together.
    if (High - Low <= MaxTried) {
      for (int64_t v = Low; v <= High; ++v) {
        if (PassesGate(v, Gate)) {
          return true;
        }
      }
      return false;
    }
    const ValueList& list = Gate.ValueGate;
    // Without a list of allowed values a wide range counts as passing, and the mask and ModGate
    // are not consulted. That can miss a closed path but does not call an open one closed.
    if (list.Count <= 0 || list.Include == 0) {
      return true;
    }
    for (int32_t k = 1; k <= list.Count && k < static_cast<int32_t>(list.Values.size()); ++k) {
      if (list.Values[k] >= Low && list.Values[k] <= High) {
        return true;
      }
    }
    return false;
  }

  // Why the path can never be open with these values; empty when it can.
  std::string ClosedBy(int32_t Slot, const RangeTable& Ranges) const {
    const Path& path = PathAt(Slot);
    for (int32_t i = 1; i <= Quest::ParameterCount; ++i) {
      // The gate of a parameter that is not in use does not close a path.
      if (Model.Parameters[i].Active == 0) {
        continue;
      }
      const ParameterDelta& gate = path.Deltas[i];
      const auto [low, high] = Ranges[i];
      // The values that are both possible here and allowed by the gate. Values 0..5 with a gate of
      // 8..10 give 8..5, which is empty, so the path is closed.
      const int64_t from = std::max<int64_t>(low, gate.GateMin);
      const int64_t to = std::min<int64_t>(high, gate.GateMax);
      if (from > to) {
        return PathName(Slot) + " needs parameter " + std::to_string(i) + " within " +
               Band(gate.GateMin, gate.GateMax) + ", which is " + Band(low, high) + " here";
      }
      if (!SomeValuePasses(from, to, gate)) {
        return PathName(Slot) + " lets no value " + Band(from, to) + " of parameter " +
               std::to_string(i) + " through";
      }
    }
    return {};
  }

  void CheckOpenPaths() {
    for (int32_t i = 1; i <= LocationCount; ++i) {
      const Location& location = LocationAt(i);
      // Locations that play cannot find, ends on or cannot reach need no way out, so they are
      // passed over.
      if (!IsPlaySlot(i) || IsEnding(location) || Reached.count(location.Number) == 0) {
        continue;
      }
      const auto out = PathsFrom.find(location.Number);
      if (out == PathsFrom.end()) {
        continue; // a dead end, reported as such
      }
      const bool atStart = location.IsStart != 0;
      const RangeTable ranges = RangesAt(location, atStart);
      std::string firstReason;
      bool open = false;
      for (int32_t j : out->second) {
        const std::string reason = ClosedBy(j, ranges);
        // One path that may open is enough. If none does, the reason for the first closed one
        // stands in the finding as an example.
        if (reason.empty()) {
          open = true;
          break;
        }
        if (firstReason.empty()) {
          firstReason = reason;
        }
      }
      if (open) {
        continue;
      }
      const size_t count = out->second.size();
      AddLocation(QuestFindingKind::NoOpenPath, i,
                  std::string(count == 1 ? "its only path out can never be open"
                                         : "none of its paths out can ever be open") +
                      (atStart ? " when the game starts" : "") + ", whatever the conditions (" +
                      firstReason + "): a game that gets here is stuck");
    }
  }

  // --- Formulas

  static std::string Consequence(FormulaUse Use) {
    switch (Use) {
    case FormulaUse::Condition:
      return "play cannot evaluate it and always offers the path";
    case FormulaUse::Change:
      return "play cannot evaluate it and leaves the parameter as it is";
    case FormulaUse::TextChoice:
      return "play cannot use it and chooses a text at random";
    case FormulaUse::Brace:
      return "play shows it as written instead of its value";
    }
    return {};
  }

  // The formula as play evaluates it: true when that fails.
  bool FailsInPlay(const std::string& Text, FormulaUse Use) const {
    // Uses an engine of its own, so that the flags and prepared text in the caller's engine stay
    // as they are.
    Formula engine;
    if (Use == FormulaUse::Condition || Use == FormulaUse::Change) {
      engine.PreparedText = Formula::EncodeFormula(Text);
    } else {
      engine.PrepareFormula(Text, 1);
      // An error or an empty result from the preparation already counts as a failure for text
      // formulas and braces, so nothing is evaluated.
      if (engine.HasError || engine.IsTrivial) {
        return true;
      }
    }
    // Only the one set of start values is tried, so a formula that fails for other values alone is
    // not noticed here.
    engine.EvaluateFormula(StartValues);
    return engine.HasError;
  }

  void CheckFormula(QuestSubject Subject, int32_t Number, int32_t Slot, const std::string& Place,
                    const std::u16string& Expression, FormulaUse Use) {
    const std::u16string trimmed = TrimText(Expression);
    if (trimmed.empty()) {
      return;
    }
    // Play trims conditions and changes; the text formula goes in as written.
    const std::string text = WideToAnsi(Use == FormulaUse::TextChoice ? Expression : trimmed);
    const std::string shown = WideToAnsi(trimmed);
    Formula engine;
    // The full preparation runs for every use, since the fault flags read below come from it.
    // Whether play fails as well is a separate question, put to FailsInPlay.
    engine.PrepareFormula(text, 1);

    std::vector<std::string> faults;
    if (engine.BadParameter) {
      faults.push_back("a parameter reference names no parameter 1..48");
    }
    if (engine.BadRange) {
      faults.push_back("a square-bracket item describes no range");
    }
    if (engine.BadNumber) {
      faults.push_back("a number cannot be read");
    }
    if (engine.UnbalancedBrackets) {
      faults.push_back("the brackets do not balance");
    }
    if (!faults.empty()) {
      std::string reason;
      for (const std::string& fault : faults) {
        reason += (reason.empty() ? "" : "; ") + fault;
      }
      // A fault in the writing is reported even when play can still evaluate the text; the
      // consequence is added only when it cannot.
      if (FailsInPlay(text, Use)) {
        reason += ": " + Consequence(Use);
      }
      Add(QuestFindingKind::BadFormula, Subject, Number, Slot, reason, Place, shown);
      return;
    }
    // FailsInPlay would also count such a formula as failed; testing for it first gives the case
    // its own reason.
    const bool preparedUse = Use == FormulaUse::TextChoice || Use == FormulaUse::Brace;
    if (preparedUse && engine.IsTrivial) {
      Add(QuestFindingKind::BadFormula, Subject, Number, Slot,
          "nothing of the formula is left once it is read: " + Consequence(Use), Place, shown);
      return;
    }

    std::vector<int32_t> inactive;
    // Finds each "[p" and reads the number up to the next "]". A parameter is listed once however
    // often it occurs, so "[p7]+[p7]" gives 7 once.
    for (size_t at = engine.PreparedText.find("[p"); at != std::string::npos;
         at = engine.PreparedText.find("[p", at + 1)) {
      const size_t close = engine.PreparedText.find(']', at);
      if (close == std::string::npos) {
        break;
      }
      // atoi gives 0 for text that is no number, and the range test then drops it.
      const int n = std::atoi(engine.PreparedText.substr(at + 2, close - at - 2).c_str());
      if (n >= 1 && n <= Quest::ParameterCount && Model.Parameters[n].Active == 0 &&
          std::find(inactive.begin(), inactive.end(), n) == inactive.end()) {
        inactive.push_back(n);
      }
    }
    if (!inactive.empty()) {
      // No return follows, since a parameter not in use still has a value and the formula may fail
      // for another reason.
      Add(QuestFindingKind::InactiveParameter, Subject, Number, Slot,
          std::string(inactive.size() == 1 ? "refers to parameter " : "refers to parameters ") +
              NumberList(inactive) + ", which " + (inactive.size() == 1 ? "is" : "are") +
              " not in use: it keeps its start value all game",
          Place, shown);
    }
    if (FailsInPlay(text, Use)) {
      Add(QuestFindingKind::FormulaFailsInPlay, Subject, Number, Slot,
          "cannot be evaluated as written (with the start values): " + Consequence(Use), Place,
          shown);
      return;
    }
    // Only a text formula selects a slot by its result. This use comes from locations alone, so
    // Slot is a location slot in the call.
    if (Use == FormulaUse::TextChoice) {
      CheckTextChoice(Slot, engine.PreparedText, shown);
    }
  }

  void CheckTextChoice(int32_t Slot, const std::string& Prepared, const std::string& Shown) {
    const Location& location = LocationAt(Slot);
    std::vector<int32_t> withText;
    for (int32_t k = 1; k <= Location::TextCount; ++k) {
      // A slot that holds nothing but blanks counts as empty.
      if (!TrimText(location.Texts[k].Text).empty()) {
        withText.push_back(k);
      }
    }
    const auto result = Bounds.ResultOf(Prepared);
    // Without a known interval nothing certain can be said, so there is no finding.
    if (!result) {
      return;
    }
    for (int32_t k : withText) {
      // One filled slot among the possible results is enough to stay silent. With a text only in
      // slot 4, results 1..4 give no finding and results 5..9 do.
      if (k >= result->first && k <= result->second) {
        return;
      }
    }
    const std::string slots =
        withText.empty() ? "no text slot holds a text"
                         : std::string(withText.size() == 1 ? "only slot " : "only slots ") +
                               NumberList(withText) + " hold a text";
    Add(QuestFindingKind::TextFormulaNeverText, QuestSubject::Location, location.Number, Slot,
        "its result is always " + Band(result->first, result->second) + " but " + slots +
            ": play always chooses a text at random",
        "text formula", Shown);
  }

  // Every "{...}" of a text, as the display finds them: up to the next "}"
  // or the end, braces not nested.
  void CheckBraces(QuestSubject Subject, int32_t Number, int32_t Slot, const std::string& Place,
                   const std::u16string& Text) {
    size_t at = Text.find(u'{');
    while (at != std::u16string::npos) {
      const size_t close = Text.find(u'}', at + 1);
      // For "{a{b}c}" the item is "a{b", and the search goes on behind the first "}". An open
      // brace without an end takes the rest of the text.
      const std::u16string item = Text.substr(
          at + 1, close == std::u16string::npos ? std::u16string::npos : close - at - 1);
      if (!item.empty()) {
        CheckFormula(Subject, Number, Slot, Place, item, FormulaUse::Brace);
      }
      if (close == std::u16string::npos) {
        break;
      }
      at = Text.find(u'{', close + 1);
    }
  }

  // Serves locations and paths alike, as both hold their changes in the same kind of array, with
  // slot i for parameter i.
  void CheckDeltas(QuestSubject Subject, int32_t Number, int32_t Slot,
                   const std::array<ParameterDelta, Path::DeltaCount + 1>& Deltas) {
    for (int32_t i = 1; i <= Quest::ParameterCount; ++i) {
      if (Model.Parameters[i].Active == 0) {
        continue; // play neither applies nor shows anything of it
      }
      const ParameterDelta& delta = Deltas[i];
      // A formula text that is present while IsFormula is 0 is not checked.
      if (delta.IsFormula != 0) {
        CheckFormula(Subject, Number, Slot, "change of parameter " + std::to_string(i),
                     delta.Formula.Text, FormulaUse::Change);
      }
      CheckBraces(Subject, Number, Slot, "critical text of parameter " + std::to_string(i),
                  delta.CriticalText.Text);
    }
  }

  void CheckFormulas() {
    for (int32_t i = 1; i <= LocationCount; ++i) {
      const Location& location = LocationAt(i);
      const auto subject = QuestSubject::Location;
      if (location.TextByFormula != 0) {
        // CheckFormula passes over an empty text in silence, which suits a condition or a change.
        // A location set to choose by formula needs one, so the empty case is reported here.
        if (TrimText(location.TextFormula.Text).empty()) {
          Add(QuestFindingKind::BadFormula, subject, location.Number, i,
              "texts are chosen by formula but the formula is empty: " +
                  Consequence(FormulaUse::TextChoice),
              "text formula");
        } else {
          CheckFormula(subject, location.Number, i, "text formula", location.TextFormula.Text,
                       FormulaUse::TextChoice);
        }
      }
      for (int32_t k = 1; k <= Location::TextCount; ++k) {
        CheckBraces(subject, location.Number, i, "text " + std::to_string(k),
                    location.Texts[k].Text);
      }
      CheckDeltas(subject, location.Number, i, location.Deltas);
    }
    for (int32_t j = 1; j <= PathCount; ++j) {
      const Path& path = PathAt(j);
      const auto subject = QuestSubject::Path;
      CheckFormula(subject, path.Number, j, "condition", path.Condition.Text,
                   FormulaUse::Condition);
      CheckBraces(subject, path.Number, j, "answer text", path.AnswerText.Text);
      CheckBraces(subject, path.Number, j, "result text", path.ResultText.Text);
      CheckDeltas(subject, path.Number, j, path.Deltas);
    }
    for (int32_t i = 1; i <= Quest::ParameterCount; ++i) {
      const Parameter& p = Model.Parameters[i];
      if (p.Active == 0) {
        continue;
      }
      const auto subject = QuestSubject::Parameter;
      CheckBraces(subject, i, i, "critical message", p.CriticalMessage.Text);
      // The count comes from the quest and is cut to the slots that exist, so the loop stays
      // inside ViewStrings.
      const int32_t count = std::clamp(p.ViewStringCount, 0, Parameter::MaxViewStrings);
      for (int32_t k = 1; k <= count; ++k) {
        CheckBraces(subject, i, i, "view string " + std::to_string(k), p.ViewStrings[k].Text.Text);
      }
    }
  }

  // --- Parameters shown on the panel need a view string for every value
  // they can take.
  void CheckViewStrings() {
    for (int32_t i = 1; i <= Quest::ParameterCount; ++i) {
      const Parameter& p = Model.Parameters[i];
      // A parameter that is not in use or is hidden needs no view string, and Min above Max leaves
      // no value to cover.
      if (p.Active == 0 || p.Hidden != 0 || p.Min > p.Max) {
        continue;
      }
      std::vector<std::pair<int64_t, int64_t>> bands;
      const int32_t count = std::clamp(p.ViewStringCount, 0, Parameter::MaxViewStrings);
      for (int32_t k = 1; k <= count; ++k) {
        const ViewString& view = p.ViewStrings[k];
        // A band with From above To holds no value and would cover nothing, so it is left out.
        if (view.From <= view.To) {
          bands.emplace_back(view.From, view.To);
        }
      }
      if (p.ShowAtZero == 0) {
        bands.emplace_back(0, 0); // the panel leaves the parameter out at 0
      }
      // Sorted by lower end, so that one pass from Min upwards finds the gaps.
      std::sort(bands.begin(), bands.end());
      std::vector<std::string> gaps;
      int64_t next = p.Min; // the lowest value not yet covered
      // For 0..10 with bands 0..3 and 6..8, next becomes 4, the gap 4..5 is noted and next becomes
      // 9. The test after the loop then adds the gap 9..10.
      for (const auto& [from, to] : bands) {
        if (next > p.Max) {
          break;
        }
        if (from > next) {
          // A band may begin above Max, so the gap is cut off there.
          gaps.push_back(Band(next, std::min<int64_t>(from - 1, p.Max)));
        }
        // max keeps next from going back when a band lies inside an earlier one. The sum is in 64
        // bits, so a band that ends at the largest 32-bit number does not overflow.
        next = std::max(next, to + 1);
      }
      if (next <= p.Max) {
        gaps.push_back(Band(next, p.Max));
      }
      if (gaps.empty()) {
        continue;
      }
      std::string list;
      // At most five gaps are written out and the rest are counted: eight gaps end in "and 3
      // more".
      for (size_t k = 0; k < gaps.size() && k < 5; ++k) {
        list += (k == 0 ? "" : ", ") + gaps[k];
      }
      if (gaps.size() > 5) {
        list += " and " + std::to_string(gaps.size() - 5) + " more";
      }
      Add(QuestFindingKind::ViewStringGap, QuestSubject::Parameter, i, i,
          "no view string covers " + list + " of " + Band(p.Min, p.Max) +
              ": the panel shows \"Can not GetVFString - Out of range\" there");
    }
  }

  // --- Paths out of one location with the same answer are drawn as one
  // answer; members weighing less than a hundredth of the strongest are
  // dropped before the draw.
  void CheckWeights() {
    std::map<std::pair<int32_t, std::u16string>, std::vector<int32_t>> groups;
    for (int32_t j = 1; j <= PathCount; ++j) {
      // The answer is trimmed for the key, so texts that differ only in outer blanks fall into one
      // group, and so do all empty answers out of one location.
      groups[{PathAt(j).FromLocation, TrimText(PathAt(j).AnswerText.Text)}].push_back(j);
    }
    for (const auto& [key, members] : groups) {
      if (members.size() < 2) {
        continue;
      }
      int32_t strongest = members.front();
      for (int32_t j : members) {
        // Of several equally strong paths the one in the lowest slot is kept, and it is the one
        // named in the findings.
        if (PathAt(j).Probability > PathAt(strongest).Probability) {
          strongest = j;
        }
      }
      const double max = PathAt(strongest).Probability;
      for (int32_t j : members) {
        // Against a strongest weight of 100, a weight of 0.5 gives 50 and is reported, while a
        // weight of 1 gives 100 and is not.
        if (100 * PathAt(j).Probability >= max) {
          continue;
        }
        const std::string answer = key.second.empty()
                                       ? std::string("the same empty answer")
                                       : "the same answer \"" + WideToAnsi(key.second) + "\"";
        // The fixed words and two numbers in %g form fit into 96 characters; snprintf keeps within
        // the buffer in any case.
        char weights[96];
        std::snprintf(weights, sizeof weights, "weighs %g against %g", PathAt(j).Probability, max);
        AddPath(QuestFindingKind::OutweighedPath, j,
                std::string(weights) + " of " + PathName(strongest) + " (" + answer +
                    " out of location " + std::to_string(key.first) +
                    "): it is never chosen while that path is offered");
      }
    }
  }

  // A reference and not a copy, so the quest has to outlive the checker and stay unchanged during
  // the run.
  const Quest& Model;
  FormulaBounds Bounds;
  ParameterValues StartValues{};
  int32_t LocationCount = 0;
  int32_t PathCount = 0;
  // Location number to the slot that play uses.
  std::map<int32_t, int32_t> PlaySlot;
  // Location number to all its slots, in ascending order.
  std::map<int32_t, std::vector<int32_t>> SlotsOfNumber;
  // FromLocation number to path slots in ascending order; it may hold numbers that no location
  // has.
  std::map<int32_t, std::vector<int32_t>> PathsFrom;
  // Location slots, unlike Reached, which holds numbers.
  std::vector<int32_t> Starts;
  std::set<int32_t> Reached; // location numbers a game can get to, conditions ignored
  std::vector<QuestFinding> Findings;
};

} // namespace

std::vector<QuestFinding> CheckQuest(const Quest& Game) {
  return QuestChecker(Game).Run();
}

// The switch has no default, so a compiler can warn when a new kind lacks a name; the last return
// serves values outside the enum.
const char* QuestFindingKindName(QuestFindingKind Kind) {
  switch (Kind) {
  case QuestFindingKind::NoStartLocation:
    return "no_start_location";
  case QuestFindingKind::SeveralStartLocations:
    return "several_start_locations";
  case QuestFindingKind::EndingWithPathsOut:
    return "ending_with_paths_out";
  case QuestFindingKind::DeadEnd:
    return "dead_end";
  case QuestFindingKind::PathFromMissingLocation:
    return "path_from_missing_location";
  case QuestFindingKind::PathToMissingLocation:
    return "path_to_missing_location";
  case QuestFindingKind::DuplicateLocationNumber:
    return "duplicate_location_number";
  case QuestFindingKind::UnreachableLocation:
    return "unreachable_location";
  case QuestFindingKind::UnreachableEnding:
    return "unreachable_ending";
  case QuestFindingKind::BadFormula:
    return "bad_formula";
  case QuestFindingKind::InactiveParameter:
    return "inactive_parameter";
  case QuestFindingKind::FormulaFailsInPlay:
    return "formula_fails_in_play";
  case QuestFindingKind::TextFormulaNeverText:
    return "text_formula_never_text";
  case QuestFindingKind::ViewStringGap:
    return "view_string_gap";
  case QuestFindingKind::OutweighedPath:
    return "outweighed_path";
  case QuestFindingKind::NoOpenPath:
    return "no_open_path";
  }
  return "unknown";
}

const char* QuestSubjectName(QuestSubject Subject) {
  switch (Subject) {
  case QuestSubject::Quest:
    return "quest";
  case QuestSubject::Location:
    return "location";
  case QuestSubject::Path:
    return "path";
  case QuestSubject::Parameter:
    return "parameter";
  }
  return "quest";
}

// Number 0 is treated as no number, so the slot tells the path apart: number 0 in slot 12 gives
// "path in slot 12".
std::string QuestPathName(int32_t Number, int32_t Slot) {
  return Number != 0 ? "path " + std::to_string(Number) : "path in slot " + std::to_string(Slot);
}

// Builds a line such as: location 5, text formula "[p1]": reason. Place and formula are left out
// when empty, and a finding on the quest as a whole carries no number.
std::string FormatQuestFinding(const QuestFinding& Finding) {
  std::string line;
  if (Finding.Subject == QuestSubject::Path) {
    line = QuestPathName(Finding.Number, Finding.Slot);
  } else {
    line = QuestSubjectName(Finding.Subject);
    if (Finding.Subject != QuestSubject::Quest) {
      line += " " + std::to_string(Finding.Number);
    }
  }
  if (!Finding.Place.empty()) {
    line += ", " + Finding.Place;
  }
  if (!Finding.Formula.empty()) {
    line += " \"" + Finding.Formula + "\"";
  }
  return line + ": " + Finding.Reason;
}
