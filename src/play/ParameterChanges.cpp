#include "formula/SharedRandom.h"
#include "play/PercentChange.h"
#include "play/Turn.h"
#include "quest/Quest.h"
#include "support/CodePage.h"

void Turn::ApplyChanges(ParameterValues& Values, ChangeOwner Owner) {
  const CompiledQuest::ChangeRule* rules =
      Owner.IsPath ? Compiled.PathRules(Owner.Index) : Compiled.LocationRules(Owner.Index);
  // Every change sees the values as they were before any of them.
  const ParameterValues old = Values;
  ParameterValues result = Values;
  for (int32_t i = 1; i <= ParameterCount; ++i) {
    const CompiledQuest::Bounds& bounds = Compiled.ParameterBounds(i);
    if (!bounds.Active) {
      continue;
    }
    const int32_t v = old[i];
    const CompiledQuest::ChangeRule& rule = rules[i - 1];
    // Computed wide, so that v + Amount and the percent product cannot
    // overflow before the clamp.
    int64_t next = v;
    switch (rule.How) {
    case CompiledQuest::ChangeRule::ByFormula:
      // An empty formula leaves the value as it is.
      if (rule.FormulaIndex >= 0) {
        const FormulaResult result = EvaluateFormula(Compiled.RuleFormula(rule), old.data() + 1);
        if (!result.HasError) {
          next = result.Value;
        }
      }
      break;
    case CompiledQuest::ChangeRule::ByAssigning:
      next = rule.Amount;
      break;
    case CompiledQuest::ChangeRule::ByPercent:
      next = PercentChange(v, rule.Amount);
      break;
    case CompiledQuest::ChangeRule::ByAdding:
      next = static_cast<int64_t>(v) + rule.Amount;
      break;
    }
    if (next > bounds.Max) {
      next = bounds.Max;
    }
    if (next < bounds.Min) {
      next = bounds.Min;
    }
    result[i] = static_cast<int32_t>(next);
  }
  Values = result;
}

void Turn::ApplyVisibilityChanges(ChangeOwner Owner) {
  const CompiledQuest::ChangeRule* rules =
      Owner.IsPath ? Compiled.PathRules(Owner.Index) : Compiled.LocationRules(Owner.Index);
  for (int32_t i = 1; i <= ParameterCount; ++i) {
    if (rules[i - 1].View == 2) {
      G.ParVisible[i] = false;
    } else if (rules[i - 1].View == 1) {
      G.ParVisible[i] = true;
    }
  }
}

// The first active parameter, in ascending order, that changed in the step
// and stands at its critical end of the checked kind. SavingLocation > 0
// adds the location failure rule: each changed parameter first asks whether
// a way out is still open.
bool Turn::FindCriticalParameter(const ParameterDeltas& Deltas, const ParameterValues& Cur,
                                 const ParameterValues& Before, bool FailCheck,
                                 int32_t SavingLocation) {
  for (int32_t i = 1; i <= ParameterCount; ++i) {
    if (Cur[i] == Before[i]) {
      continue;
    }
    const Parameter& parameter = Model.Parameters[i];
    if (parameter.Active == 0) {
      continue;
    }
    if (SavingLocation > 0 && HasSavingPath(SavingLocation, Cur)) {
      continue;
    }
    const bool kindMatches = FailCheck
                                 ? (parameter.CriticalKind == 1 || parameter.CriticalKind == 3)
                                 : parameter.CriticalKind == 2;
    if (!kindMatches) {
      continue;
    }
    const bool atEnd =
        parameter.CriticalAtMin != 0 ? Cur[i] <= parameter.Min : Cur[i] >= parameter.Max;
    if (atEnd) {
      G.CriticalText = TrimText(Deltas[i].CriticalText.Text);
      G.CriticalPar = i;
      return true;
    }
  }
  return false;
}

bool Turn::PathFails(int32_t PathIndex, const ParameterValues& Cur, const ParameterValues& Before) {
  if (PathIndex <= 0) {
    return false;
  }
  return FindCriticalParameter(Model.Paths[PathIndex]->Deltas, Cur, Before, true, 0);
}

bool Turn::PathSucceeds(int32_t PathIndex, const ParameterValues& Cur,
                        const ParameterValues& Before) {
  if (PathIndex <= 0) {
    return false;
  }
  return FindCriticalParameter(Model.Paths[PathIndex]->Deltas, Cur, Before, false, 0);
}

bool Turn::LocationFails(int32_t LocationIndex, const ParameterValues& Cur,
                         const ParameterValues& Before) {
  if (LocationIndex <= 0) {
    return false;
  }
  return FindCriticalParameter(Model.Locations[LocationIndex]->Deltas, Cur, Before, true,
                               LocationIndex);
}

bool Turn::LocationSucceeds(int32_t LocationIndex, const ParameterValues& Cur,
                            const ParameterValues& Before) {
  if (LocationIndex <= 0) {
    return false;
  }
  return FindCriticalParameter(Model.Locations[LocationIndex]->Deltas, Cur, Before, false, 0);
}

bool Turn::HasSavingPath(int32_t LocationIndex, const ParameterValues& Values) {
  if (LocationIndex <= 0) {
    return false;
  }
  // Only paths out of this location's number can have passes in its row.
  for (int32_t j : PathsFrom(Model.Locations[LocationIndex]->Number)) {
    if (PathPassCount(Compiled, G, LocationIndex, j) >= 1 && GatesOpen(Values, j)) {
      return true;
    }
  }
  return false;
}
