#pragma once
// A quest prepared for play once, when it loads: the look-ups every turn
// repeats (a location by its number, the paths out of a location), each
// path's gates in flat arrays, and every formula of the quest normalised
// once (path conditions, change formulas and the brace inserts of its texts and view strings). It
// never changes after it is built, so any number of games and threads can read it at once.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "formula/CompiledFormula.h"

class Quest;
class ParameterDelta;
class RandomGenerator;

class CompiledQuest {
public:
  // Keeps the model: the rules read the rest of the quest from it, and it
  // must not change while the compiled quest lives.
  explicit CompiledQuest(std::shared_ptr<const Quest> Model);

  const Quest& Model() const { return *Source; }

  // The highest slot whose location has this number (as the quest's own
  // look-up answers); 0 when there is none.
  int32_t LocationIndex(int32_t Number) const;
  // The paths out of the location numbered Number, in path order.
  const std::vector<int32_t>& PathsFrom(int32_t Number) const;
  // The slot of path PathIndex's own location, and of the one it leads to;
  // 0 when there is none.
  int32_t FromIndex(int32_t PathIndex) const { return Paths[PathIndex - 1].From; }
  int32_t ToIndex(int32_t PathIndex) const { return Paths[PathIndex - 1].To; }

  // The passes path PathIndex has when a game starts: its pass limit, or
  // UnlimitedPasses for a path without one; 0 for a path out of no location
  // (none of its passes is ever read).
  static constexpr int32_t UnlimitedPasses = 2000000000;
  int32_t StartPasses(int32_t PathIndex) const { return Paths[PathIndex - 1].StartPasses; }

  // Path PathIndex's answer text, trimmed; empty for a path taken without
  // an answer.
  const std::u16string& AnswerText(int32_t PathIndex) const { return Paths[PathIndex - 1].Answer; }

  // The condition and the gates of path PathIndex for these values (Values
  // [k] is parameter k + 1). The condition is evaluated first, drawing from
  // Random, even when a gate is closed.
  bool GatesOpen(int32_t PathIndex, const int32_t* Values, RandomGenerator& Random) const;

  // How one parameter changes on a path or at a location, read from its
  // delta once: the rules of a step sit side by side, 48 of them.
  struct ChangeRule {
    enum Kind : uint8_t { ByAdding, ByAssigning, ByPercent, ByFormula };
    Kind How = ByAdding;
    uint8_t View = 0;          // the delta's ViewChange: 1 shown, 2 hidden, else unchanged
    int32_t Amount = 0;        // ByAdding, ByAssigning, ByPercent
    int32_t FormulaIndex = -1; // ByFormula: the compiled formula, -1 for none
  };
  // The 48 rules of path PathIndex or location LocationIndex (parameter i
  // at i - 1).
  const ChangeRule* PathRules(int32_t PathIndex) const {
    return &Rules[static_cast<size_t>(Paths[PathIndex - 1].ChangesBegin)];
  }
  const ChangeRule* LocationRules(int32_t LocationIndex) const {
    return &Rules[static_cast<size_t>(LocationChangesBegin[LocationIndex - 1])];
  }
  const CompiledFormula& RuleFormula(const ChangeRule& Rule) const {
    return Formulas[static_cast<size_t>(Rule.FormulaIndex)];
  }
  // The bounds of parameter i (1..48) and whether it takes part at all.
  struct Bounds {
    int32_t Min = 0;
    int32_t Max = 1;
    bool Active = false;
  };
  const Bounds& ParameterBounds(int32_t ParameterNumber) const {
    return BoundsOf[static_cast<size_t>(ParameterNumber)];
  }

  // The change formula of parameter Parameter (1..48) on path PathIndex or
  // at location LocationIndex; nullptr when that change is not a formula.
  const CompiledFormula* PathChange(int32_t PathIndex, int32_t ParameterNumber) const;
  const CompiledFormula* LocationChange(int32_t LocationIndex, int32_t ParameterNumber) const;

  // The formula that chooses location LocationIndex's text, prepared as
  // the text choice prepares it.
  const CompiledFormula& TextFormula(int32_t LocationIndex) const {
    return TextFormulas[LocationIndex - 1];
  }

  // A brace insert of a text, prepared as the text display prepares it;
  // nullptr for an insert that appears in none of the quest's texts (a
  // player's name can bring new ones: the caller prepares those itself).
  const CompiledFormula* BraceInsert(const std::string& Item) const;

private:
  struct Gate {
    int32_t ParameterNumber = 0; // 1..48
    int32_t Min = 0;
    int32_t Max = 0;
    uint32_t Mask = 0;
    uint8_t ValuesInclude = 1;
    uint8_t DivisorsInclude = 1;
    int32_t ValuesBegin = 0; // in GateValues
    int32_t ValuesCount = 0;
    int32_t DivisorsBegin = 0;
    int32_t DivisorsCount = 0;
  };
  static constexpr int32_t NoFormula = -1;
  struct CompiledPath {
    int32_t From = 0;
    int32_t To = 0;
    int32_t StartPasses = 0;
    std::u16string Answer;         // trimmed
    int32_t Condition = NoFormula; // in Formulas
    // Gates that can close, in parameter order; none when every gate of the
    // path admits every value.
    int32_t GatesBegin = 0;
    int32_t GatesCount = 0;
    int32_t ChangesBegin = 0; // in ChangeFormulas, per parameter 1..48
  };

  // The gate rule: Value lies within Min..Max, has every bit of Mask set,
  // is listed among the values (or, for an excluding list, is not) and is
  // divisible by one of the divisors (or by none); 0 divides only 0, and a
  // list that decides nothing is not kept.
  bool GateOpen(const Gate& G, int32_t Value) const;
  // Appends the 48 change entries of one path or location; their start.
  int32_t AddChanges(const ParameterDelta* Deltas);
  void AddBraceInserts(const std::u16string& Text);
  // The index in Formulas of Text encoded; a text met before shares the
  // formula made for it.
  int32_t AddEncodedFormula(const std::u16string& Text);

  std::shared_ptr<const Quest> Source;
  std::vector<CompiledPath> Paths;           // path slot j at j - 1
  std::vector<int32_t> LocationChangesBegin; // location slot i at i - 1
  std::vector<CompiledFormula> TextFormulas; // location slot i at i - 1
  std::vector<Gate> Gates;
  std::vector<int32_t> GateValues;
  // 48 entries per path and per location.
  std::vector<ChangeRule> Rules;
  std::array<Bounds, 49> BoundsOf{}; // element 0 unused
  std::vector<CompiledFormula> Formulas;
  std::unordered_map<std::string, int32_t> FormulaByText; // while building only
  std::unordered_map<int32_t, int32_t> LocationByNumber;
  std::unordered_map<int32_t, std::vector<int32_t>> PathsByFromNumber;
  std::unordered_map<std::string, CompiledFormula> BraceInserts;
};
