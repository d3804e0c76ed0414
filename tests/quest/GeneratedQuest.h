#pragma once
// Quests drawn from a seed, for the tests that pin whole games: every
// feature the rules read appears somewhere (conditions, gates of every
// kind, changes by amount, percent, assignment and formula, visibility
// switches, critical values with their texts, several texts per location,
// texts chosen by formula or shown as a fallback, brace inserts, tags and
// [pN] in texts and view strings, automatic paths, pass limits, groups of
// answers with the same text drawn by weight, day costs). The same seed
// always gives the same quest.
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "quest/QuestBuilder.h"
#include "support/CodePage.h"

class GeneratedQuest {
public:
  explicit GeneratedQuest(uint32_t Seed) : Draws(Seed) { Build(); }

  const QuestBuilder& Builder() const { return Model; }

private:
  // std::mt19937's sequence is fixed by the standard; the distributions are
  // not, so draws are taken from its raw output. Two draws never share one
  // expression: compilers order the operands differently, and the pinned
  // quests must be the same whichever compiler builds the tests.
  int32_t Below(int32_t N) { return static_cast<int32_t>(Draws() % static_cast<uint32_t>(N)); }
  bool Chance(int32_t Percent) { return Below(100) < Percent; }
  std::u16string Wide(const std::string& Text) { return AnsiToWide(Text); }
  std::string P(int32_t N) { return "[p" + std::to_string(N) + "]"; }
  int32_t AnyParameter() { return Below(ParameterCount) + 1; }

  // A formula over the parameters; some draw from ranges.
  std::string RandomFormula() {
    static const char* const Operators[] = {"+", "-", "*", " div ", " mod ", "/"};
    std::string text = P(AnyParameter());
    const int32_t terms = Below(3);
    for (int32_t t = 0; t < terms; ++t) {
      text += Operators[Below(6)];
      if (Chance(30)) {
        const int32_t high = Below(5) + 3;
        const int32_t low = Below(3);
        text += "[" + std::to_string(low) + ".." + std::to_string(high) + "]";
      } else if (Chance(50)) {
        text += P(AnyParameter());
      } else {
        text += std::to_string(Below(9) + 1);
      }
    }
    return text;
  }

  std::string Condition() {
    static const char* const Comparisons[] = {">", "<", ">=", "<=", "=", "<>"};
    const int32_t bound = Below(8);
    const char* const comparison = Comparisons[Below(6)];
    std::string text = P(AnyParameter()) + comparison + std::to_string(bound);
    if (Chance(30)) {
      const int32_t limit = Below(5);
      const std::string formula = RandomFormula();
      text += (Chance(50) ? " and " : " or ") + formula + ">" + std::to_string(limit);
    }
    return text;
  }

  // A text with the inserts a story text may hold.
  std::string Text(const std::string& Base) {
    std::string text = Base;
    if (Chance(40)) {
      text += ", " + P(AnyParameter());
    }
    if (Chance(30)) {
      text += " {" + RandomFormula() + "}";
    }
    if (Chance(15)) {
      text += " <Ranger><br>на <ToPlanet>";
    }
    if (Chance(10)) {
      text += " {}{[p1]";
    }
    return text;
  }

  void Change(ParameterDelta& Delta) {
    switch (Below(5)) {
    case 0:
      Delta.IsPercent = 1;
      Delta.Amount = Below(61) - 30;
      break;
    case 1:
      Delta.IsAssign = 1;
      Delta.Amount = Below(12) - 1;
      break;
    case 2:
      Delta.IsFormula = 1;
      Delta.Formula.Text = Wide(RandomFormula());
      break;
    default:
      Delta.Amount = Below(7) - 3;
      break;
    }
    if (Chance(15)) {
      Delta.ViewChange = Below(3);
    }
    if (Chance(10)) {
      Delta.CriticalText.Text = Wide("Критично: " + P(1));
    }
  }

  void Build() {
    ParameterCount = Below(5) + 3;
    for (int32_t i = 1; i <= ParameterCount; ++i) {
      const int32_t start = Below(5);
      const int32_t max = Below(15) + 6;
      Parameter& p =
          Model.ActivateParameter(i, 0, max, start, Wide("П" + std::to_string(i) + ": <>"));
      if (Chance(40)) {
        const int32_t high = Below(4) + 3;
        const int32_t low = Below(3);
        p.StartRange.Clear();
        p.StartRange.AddInterval(low, high);
      }
      p.ShowAtZero = Chance(70) ? 1 : 0;
      p.Hidden = Chance(10) ? 1 : 0;
      if (Chance(50)) {
        // Bands split at 3, the upper one with inserts of its own.
        p.ViewStringCount = 2;
        p.ViewStrings[1].To = 2;
        p.ViewStrings[2].From = 3;
        p.ViewStrings[2].To = p.Max;
        p.ViewStrings[2].Text.Text = Wide("Много П" + std::to_string(i) + ": <> " +
                                          (Chance(50) ? "{" + RandomFormula() + "}" : P(1)));
      }
    }
    // Parameter 1 fails the game at 0, parameter 2 wins it at its maximum.
    Model.Game().Parameters[1].Max = 30;
    Model.Game().Parameters[1].StartRange.Clear();
    Model.Game().Parameters[1].StartRange.AddInterval(6, 12);
    Model.Game().Parameters[1].CriticalKind = 1;
    Model.Game().Parameters[1].CriticalMessage.Text = Wide("Силы кончились: " + P(1));
    Model.Game().Parameters[2].CriticalKind = 2;
    Model.Game().Parameters[2].CriticalAtMin = 0;
    Model.Game().Parameters[2].CriticalMessage.Text = Wide("Победа по П2");
    Model.Game().Ranger.Text = u"Странник";
    Model.Game().ToPlanet.Text = u"Ирида";
    Model.Game().QuestDescription.Text = u"Описание <ToPlanet>";

    const int32_t locations = Below(20) + 6;
    for (int32_t n = 1; n <= locations; ++n) {
      const std::string name = "Место " + std::to_string(n);
      Location& location = n == 1               ? Model.Start(n, Wide(Text(name)))
                           : n == locations     ? Model.Success(n, Wide(Text(name)))
                           : n == locations - 1 ? Model.Fail(n, Wide(Text(name)))
                                                : Model.AddLocation(n, Wide(Text(name)));
      if (Chance(40)) {
        location.Texts[2].Text = Wide(Text("Снова " + name));
        if (Chance(40)) {
          location.Texts[3].Text = Wide("Третий раз " + P(2));
        }
        if (Chance(30)) {
          location.TextByFormula = 1;
          location.TextFormula.Text = Wide(RandomFormula() + " mod 3 + 1");
        }
      }
      location.TextAsFallback = Chance(10) ? 1 : 0;
      location.DayCost = Below(3);
      if (Chance(50)) {
        Change(location.Deltas[AnyParameter()]);
      }
    }

    const int32_t paths = locations * (Below(3) + 2);
    for (int32_t j = 1; j <= paths; ++j) {
      const int32_t from = Below(locations - 2) + 1;
      // Few paths end the game, so that games last a while.
      const int32_t to = Chance(6) ? locations - Below(2) : Below(locations - 2) + 1;
      std::string answer = Chance(12) ? "" : "Ответ " + std::to_string(Below(4) + 1);
      if (!answer.empty() && Chance(15)) {
        answer += " " + P(AnyParameter());
      }
      Path& path = Model.AddPath(from, to, Wide(answer),
                                 Chance(35) ? Wide(Text("Итог " + std::to_string(j))) : u"");
      for (int32_t i = 1; i <= Quest::ParameterCount; ++i) {
        path.Deltas[i].GateMin = std::numeric_limits<int32_t>::min();
        path.Deltas[i].GateMax = std::numeric_limits<int32_t>::max();
      }
      path.PassLimit = Below(3);
      path.Probability = Chance(70) ? 1.0 : (Below(9) + 1) / 10.0;
      path.AlwaysShow = Chance(20) ? 1 : 0;
      path.ShowOrder = Below(10);
      path.DayCost = Below(2);
      if (Chance(35)) {
        path.Condition.Text = Wide(Condition());
      }
      if (Chance(25)) {
        ParameterDelta& gate = path.Deltas[AnyParameter()];
        switch (Below(4)) {
        case 0:
          gate.GateMin = Below(3);
          gate.GateMax = Below(5) + 3;
          break;
        case 1:
          gate.ValueGate.Include = static_cast<uint8_t>(Below(2));
          gate.ValueGate.Add(Below(4));
          gate.ValueGate.Add(Below(4) + 4);
          break;
        case 2:
          gate.ModGate.Include = static_cast<uint8_t>(Below(2));
          gate.ModGate.Add(Below(3) + 2);
          break;
        default:
          gate.GateMask = 1 << Below(3);
          break;
        }
      }
      if (Chance(30)) {
        path.Deltas[1].Amount = Below(3) - 1; // the strength that runs out
      }
      if (Chance(60)) {
        Change(path.Deltas[AnyParameter()]);
      }
    }
  }

  std::mt19937 Draws;
  QuestBuilder Model;
  int32_t ParameterCount = 0;
};
