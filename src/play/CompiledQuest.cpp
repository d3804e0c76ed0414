/*
 * Flattens a loaded quest into lookup maps and index-linked arrays, then answers a game's
 * questions from them. The constructor does all the building: it numbers the locations first,
 * because each path resolves its two ends through that map, then appends gates, change rules and
 * formulas to shared vectors and keeps only their start positions. Afterwards the const methods
 * follow those positions, so a path leads to its gates, its rules and, through a rule, to a
 * formula. Slots and parameter numbers count from 1, while most of the arrays count from 0.
 */
#include "play/CompiledQuest.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "quest/Quest.h"
#include "support/CodePage.h"

namespace {

// Mirrors the text display's scan: braces do not nest, an item runs to the
// next "}" or to the end of the text.
template <typename Visit> void ForEachBraceItem(const std::u16string& Text, Visit visit) {
  // The text "{p1} and {p2" yields "p1", then "p2", and stops for want of a closing brace. An
  // empty "{}" is passed over, and "{a{b}" yields "a{b" as one item.
  size_t i = Text.find(u'{');
  while (i != std::u16string::npos) {
    const size_t close = Text.find(u'}', i + 1);
    const size_t end = close == std::u16string::npos ? Text.size() : close;
    if (end > i + 1) {
      visit(Text.substr(i + 1, end - i - 1));
    }
    if (close == std::u16string::npos) {
      return;
    }
    i = Text.find(u'{', close + 1);
  }
}

} // namespace

CompiledQuest::CompiledQuest(std::shared_ptr<const Quest> Shared) : Source(std::move(Shared)) {
  const Quest& Model = *Source;
  for (int32_t i = 1; i <= Quest::ParameterCount; ++i) {
    const Parameter& parameter = Model.Parameters[i];
    BoundsOf[static_cast<size_t>(i)] = {parameter.Min, parameter.Max, parameter.Active != 0};
  }
  const int32_t locationCount = Model.LocationsInUse();
  const int32_t pathCount = Model.PathsInUse();
  LocationByNumber.reserve(static_cast<size_t>(locationCount));
  PathsByFromNumber.reserve(static_cast<size_t>(locationCount));
  for (int32_t i = 1; i <= locationCount; ++i) {
    if (Model.Locations[i]) {
      LocationByNumber[Model.Locations[i]->Number] = i; // the highest slot wins
    }
  }
  // Empty location slots append no rules and keep this 0, which is also where the first block
  // starts, so the position alone cannot tell whether a slot is filled.
  LocationChangesBegin.assign(static_cast<size_t>(locationCount), 0);
  TextFormulas.resize(static_cast<size_t>(locationCount));
  for (int32_t i = 1; i <= locationCount; ++i) {
    if (const Location* location = Model.Locations[i].get()) {
      LocationChangesBegin[i - 1] = AddChanges(location->Deltas.data());
      if (location->TextByFormula != 0) {
        // A location that does not choose its text by formula keeps a default entry here, so the
        // entry means something only when TextByFormula is set.
        TextFormulas[i - 1] = CompiledFormula::Prepare(WideToAnsi(location->TextFormula.Text), 1);
      }
      for (const TextField& text : location->Texts) {
        AddBraceInserts(text.Text);
      }
    }
  }
  // An empty path slot keeps the defaults: no ends, no passes, no condition and no gates.
  Paths.resize(static_cast<size_t>(pathCount));
  Rules.reserve(static_cast<size_t>(locationCount + pathCount) * Quest::ParameterCount);
  // At most one gate per active parameter and path; a quest whose gates
  // mostly admit every value gives the unused room back below.
  int32_t activeParameters = 0;
  for (int32_t i = 1; i <= Quest::ParameterCount; ++i) {
    activeParameters += Model.Parameters[i].Active != 0 ? 1 : 0;
  }
  Gates.reserve(static_cast<size_t>(pathCount) * activeParameters);
  for (int32_t j = 1; j <= pathCount; ++j) {
    const Path* path = Model.Paths[j].get();
    if (path == nullptr) {
      continue;
    }
    CompiledPath& compiled = Paths[j - 1];
    // Filed under the number even when no location has it; such a path gets From 0 and no passes.
    // Walking j upwards keeps each list in path order.
    PathsByFromNumber[path->FromLocation].push_back(j);
    compiled.From = LocationIndex(path->FromLocation);
    compiled.To = LocationIndex(path->ToLocation);
    if (compiled.From > 0) {
      compiled.StartPasses = path->PassLimit != 0 ? path->PassLimit : UnlimitedPasses;
    }
    compiled.Answer = TrimText(path->AnswerText.Text);
    const std::u16string condition = TrimText(path->Condition.Text);
    // A blank condition keeps NoFormula, which GatesOpen takes as met.
    if (!condition.empty()) {
      compiled.Condition = AddEncodedFormula(condition);
    }
    compiled.GatesBegin = static_cast<int32_t>(Gates.size());
    for (int32_t i = 1; i <= Quest::ParameterCount; ++i) {
      // The limits of an inactive parameter are dropped here, so they cannot close a path.
      if (Model.Parameters[i].Active == 0) {
        continue;
      }
      const ParameterDelta& delta = path->Deltas[i];
      Gate gate;
      gate.ParameterNumber = i;
      gate.Min = delta.GateMin;
      gate.Max = delta.GateMax;
      gate.Mask = static_cast<uint32_t>(delta.GateMask) & 0x1FFu; // only bits 0..8 are tested
      // Source lists start at element 1, and both the stated count and the real size bound the
      // copy: a count of 3 with a vector of 3 elements copies elements 1 and 2, giving Count 2.
      auto addList = [this](const ValueList& List, int32_t& Begin, int32_t& Count) {
        Begin = static_cast<int32_t>(GateValues.size());
        for (int32_t k = 1; k <= List.Count && k < static_cast<int32_t>(List.Values.size()); ++k) {
          GateValues.push_back(List.Values[k]);
        }
        Count = static_cast<int32_t>(GateValues.size()) - Begin;
      };
      gate.ValuesInclude = delta.ValueGate.Include != 0 ? 1 : 0;
      gate.DivisorsInclude = delta.ModGate.Include != 0 ? 1 : 0;
      // A list with a count but no values still decides (as "none listed").
      const bool valueGate = delta.ValueGate.Count > 0;
      const bool divisorGate = delta.ModGate.Count > 0;
      if (valueGate) {
        addList(delta.ValueGate, gate.ValuesBegin, gate.ValuesCount);
      }
      if (divisorGate) {
        addList(delta.ModGate, gate.DivisorsBegin, gate.DivisorsCount);
      }
      const bool admitsAll = gate.Min == std::numeric_limits<int32_t>::min() &&
                             gate.Max == std::numeric_limits<int32_t>::max() && gate.Mask == 0 &&
                             !valueGate && !divisorGate;
      if (!admitsAll) {
        // GateOpen tells no list (-1) from a list without values (0). The second still decides: as
        // an including list it admits nothing, as an excluding one everything.
        if (!valueGate) {
          gate.ValuesCount = -1;
        }
        if (!divisorGate) {
          gate.DivisorsCount = -1;
        }
        Gates.push_back(gate);
      }
    }
    compiled.GatesCount = static_cast<int32_t>(Gates.size()) - compiled.GatesBegin;
    compiled.ChangesBegin = AddChanges(path->Deltas.data());
    AddBraceInserts(path->AnswerText.Text);
    AddBraceInserts(path->ResultText.Text);
  }
  if (Gates.size() < Gates.capacity() / 2) {
    Gates.shrink_to_fit();
  }
  for (int32_t i = 1; i <= Quest::ParameterCount; ++i) {
    const Parameter& parameter = Model.Parameters[i];
    AddBraceInserts(parameter.CriticalMessage.Text);
    for (int32_t k = 1; k <= std::min(parameter.ViewStringCount, Parameter::MaxViewStrings); ++k) {
      AddBraceInserts(parameter.ViewStrings[k].Text.Text);
    }
  }
  // Swapping with an empty map releases the memory too. The rules and conditions hold indexes into
  // Formulas, so they no longer need the texts.
  std::unordered_map<std::string, int32_t>().swap(FormulaByText);
}

// Inactive parameters get a rule as well, because readers find parameter i at begin + i - 1: in a
// block that starts at 96, parameter 5 is at 100.
int32_t CompiledQuest::AddChanges(const ParameterDelta* Deltas) {
  const int32_t begin = static_cast<int32_t>(Rules.size());
  for (int32_t i = 1; i <= Quest::ParameterCount; ++i) {
    const ParameterDelta& delta = Deltas[i];
    ChangeRule rule;
    rule.Amount = delta.Amount;
    rule.View = delta.ViewChange == 1 || delta.ViewChange == 2
                    ? static_cast<uint8_t>(delta.ViewChange)
                    : uint8_t{0};
    // The kinds in the order the change reads them: a formula first (an
    // empty one leaves the value), then an assignment, then a percentage.
    if (delta.IsFormula != 0) {
      // A blank formula still counts as ByFormula, so the assignment and percentage flags are not
      // consulted. Its index stays NoFormula, which must be checked before RuleFormula uses it as
      // a subscript.
      rule.How = ChangeRule::ByFormula;
      const std::u16string formula = TrimText(delta.Formula.Text);
      rule.FormulaIndex = formula.empty() ? NoFormula : AddEncodedFormula(formula);
    } else if (delta.IsAssign != 0) {
      rule.How = ChangeRule::ByAssigning;
    } else if (delta.IsPercent != 0) {
      rule.How = ChangeRule::ByPercent;
    }
    Rules.push_back(rule);
    AddBraceInserts(delta.CriticalText.Text);
  }
  return begin;
}

// The next free index is offered with the text and kept only if the text is new. With 5 formulas
// stored, a new text gets 5 and is pushed to that place; a known one returns its earlier index.
int32_t CompiledQuest::AddEncodedFormula(const std::u16string& Text) {
  const auto [found, added] =
      FormulaByText.try_emplace(WideToAnsi(Text), static_cast<int32_t>(Formulas.size()));
  if (added) {
    Formulas.push_back(CompiledFormula::Encode(found->first));
  }
  return found->second;
}

// Items are keyed by their converted text, spaces included, so a lookup must pass exactly the same
// characters. Checking first avoids preparing a repeated insert again.
void CompiledQuest::AddBraceInserts(const std::u16string& Text) {
  ForEachBraceItem(Text, [this](const std::u16string& Item) {
    std::string item = WideToAnsi(Item);
    if (BraceInserts.find(item) == BraceInserts.end()) {
      CompiledFormula formula = CompiledFormula::Prepare(item, 1);
      BraceInserts.emplace(std::move(item), std::move(formula));
    }
  });
}

// Slots start at 1, which leaves 0 free to mean that no location has the number.
int32_t CompiledQuest::LocationIndex(int32_t Number) const {
  const auto found = LocationByNumber.find(Number);
  return found == LocationByNumber.end() ? 0 : found->second;
}

// The shared empty list lets an unknown number return a reference too.
const std::vector<int32_t>& CompiledQuest::PathsFrom(int32_t Number) const {
  static const std::vector<int32_t> none;
  const auto found = PathsByFromNumber.find(Number);
  return found == PathsByFromNumber.end() ? none : found->second;
}

bool CompiledQuest::GateOpen(const Gate& G, int32_t Value) const {
  if (!(Value <= G.Max) || !(Value >= G.Min)) {
    return false;
  }
  // With Mask 5, value 7 leaves no bit over and passes; value 6 lacks bit 0, leaves 1 and closes
  // the gate.
  if ((G.Mask & ~static_cast<uint32_t>(Value)) != 0) {
    return false; // a bit the mask asks for is not set
  }
  if (G.ValuesCount >= 0) {
    const int32_t* first = GateValues.data() + G.ValuesBegin;
    const bool listed = std::find(first, first + G.ValuesCount, Value) != first + G.ValuesCount;
    // Closes when an including list lacks the value or an excluding list has it. With 2 and 4
    // listed, 4 passes only the including kind and 3 only the excluding kind.
    if ((G.ValuesInclude != 0) != listed) {
      return false;
    }
  }
  if (G.DivisorsCount >= 0) {
    bool divides = false;
    // One divisor is enough: with 3 and 5 listed, 10 counts as divisible. An empty list leaves
    // divides false.
    for (int32_t k = 0; k < G.DivisorsCount && !divides; ++k) {
      const int64_t d = GateValues[G.DivisorsBegin + k];
      // A divisor 0 divides only 0 (0 = 0 x k); 64-bit arithmetic keeps the
      // smallest 32-bit value divided by -1 from overflowing.
      divides = d == 0 ? Value == 0 : static_cast<int64_t>(Value) % d == 0;
    }
    if ((G.DivisorsInclude != 0) != divides) {
      return false;
    }
  }
  return true;
}

bool CompiledQuest::GatesOpen(int32_t PathIndex, const int32_t* Values,
                              RandomGenerator& Random) const {
  const CompiledPath& path = Paths[PathIndex - 1];
  if (path.Condition != NoFormula) {
    const FormulaResult result = Formulas[path.Condition].Evaluate(Values, Random);
    // Only a condition that evaluates successfully to 0 closes the path; one that fails to
    // evaluate counts as met, and the gates then decide.
    if (!result.EvalFailed && result.Value == 0) {
      return false;
    }
  }
  for (int32_t g = path.GatesBegin; g < path.GatesBegin + path.GatesCount; ++g) {
    if (!GateOpen(Gates[g], Values[Gates[g].ParameterNumber - 1])) {
      return false;
    }
  }
  return true;
}

// Gives nullptr for a blank formula as well as for the other kinds of change. The pointer leads
// into Formulas and lasts as long as this object.
const CompiledFormula* CompiledQuest::PathChange(int32_t PathIndex, int32_t ParameterNumber) const {
  const ChangeRule& rule = PathRules(PathIndex)[ParameterNumber - 1];
  return rule.How != ChangeRule::ByFormula || rule.FormulaIndex == NoFormula
             ? nullptr
             : &Formulas[rule.FormulaIndex];
}

// LocationIndex must be the slot of an existing location: the 0 that stands for an unknown number
// would read before the start of the array.
const CompiledFormula* CompiledQuest::LocationChange(int32_t LocationIndex,
                                                     int32_t ParameterNumber) const {
  const ChangeRule& rule = LocationRules(LocationIndex)[ParameterNumber - 1];
  return rule.How != ChangeRule::ByFormula || rule.FormulaIndex == NoFormula
             ? nullptr
             : &Formulas[rule.FormulaIndex];
}

const CompiledFormula* CompiledQuest::BraceInsert(const std::string& Item) const {
  const auto found = BraceInserts.find(Item);
  return found == BraceInserts.end() ? nullptr : &found->second;
}
