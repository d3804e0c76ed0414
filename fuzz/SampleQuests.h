/*
 * Fills a Quest supplied by the caller with parameters, locations and paths, entirely in memory.
 * The helpers set common defaults, and the builders then adjust single fields, for locations and
 * paths through the returned references. Paths name their ends by location number, so a builder
 * needs an empty quest: earlier content would leave numbers used twice. One builder mixes many
 * features in a small playable quest, while the others each set up one awkward situation.
 */
#pragma once
// Small quests that use every kind of record, built through the quest
// model: the seeds of the quest targets and the quest of the save-file target.
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include "quest/Quest.h"

namespace SampleQuests {

// Derives the rest from min and max, whose sum must fit in 32 bits. For 0 to 100 the two view
// strings cover 0 to 50 and 51 to 100, leaving no gap, and the start value is 1.
inline void SetParameter(Quest& game, int32_t n, const std::u16string& name, int32_t min,
                         int32_t max, int32_t criticalKind) {
  Parameter& p = game.Parameters[n];
  p.Active = 1;
  p.Name.Text = name;
  p.Min = min;
  p.Max = max;
  p.StartValue = min + 1;
  p.CriticalKind = criticalKind;
  p.CriticalAtMin = criticalKind == 1 ? 1 : 0;
  p.CriticalMessage.Text = name + u" <> !";
  p.ViewText.Text = name + u": <>";
  p.ViewStringCount = 2;
  p.ViewStrings[1].From = min;
  p.ViewStrings[1].To = (min + max) / 2;
  p.ViewStrings[1].Text.Text = name + u" low <>";
  p.ViewStrings[2].From = (min + max) / 2 + 1;
  p.ViewStrings[2].To = max;
  p.ViewStrings[2].Text.Text = name + u" high <>";
  p.StartRange.Clear();
  p.StartRange.AddInterval(min + 1, min + 3);
  // This single value already lies in the interval above, so the range holds two overlapping
  // intervals.
  p.StartRange.AddInterval(p.StartValue, p.StartValue);
}

inline Location& AddLocation(Quest& game, int32_t number, const std::u16string& text) {
  const int32_t slot = ++game.LocationCount;
  game.Locations[slot] = std::make_unique<Location>();
  Location& location = *game.Locations[slot];
  location.Number = number;
  location.Texts[1].Text = text;
  return location;
}

// The path's number is its slot, and the constructor wants the target before the origin.
inline Path& AddPath(Quest& game, int32_t from, int32_t to, const std::u16string& answer) {
  const int32_t slot = ++game.PathCount;
  game.Paths[slot] = std::make_unique<Path>(slot, to, from);
  Path& path = *game.Paths[slot];
  path.AnswerText.Text = answer;
  path.PassLimit = 0;
  // Gates admit every value, so that only the conditions below decide.
  for (int32_t i = 1; i <= Path::DeltaCount; ++i) {
    path.Deltas[i].GateMin = std::numeric_limits<int32_t>::min();
    path.Deltas[i].GateMax = std::numeric_limits<int32_t>::max();
  }
  return path;
}

inline void BuildSampleQuest(Quest& game) {
  game.QuestDescription.Text = u"Hello <Ranger>, <Money> on <ToPlanet>, {[p1]*2} [p2]";
  game.QuestSuccessGovMessage.Text = u"Well done, <Ranger>";
  game.QuestTargetName.Text = u"target";
  SetParameter(game, 1, u"Gold", 0, 100, 2);
  SetParameter(game, 2, u"Health", 0, 10, 1);
  SetParameter(game, 3, u"Secret", -5, 5, 0);
  game.Parameters[3].Hidden = 1;
  game.Parameters[2].ShowAtZero = 0;

  Location& start = AddLocation(game, 1, u"Start <Date> {[p1]+[1..3]}<br><clr>[p2]<clrEnd>");
  start.IsStart = 1;
  start.Deltas[1].Amount = 5;
  start.Deltas[2].ViewChange = 1;

  Location& hall = AddLocation(game, 2, u"Hall one [p1]");
  hall.Texts[2].Text = u"Hall two {[p2] mod 3}";
  hall.Texts[3].Text = u"Hall three";
  hall.TextByFormula = 1;
  // Gives 1 to 3 for Gold's 0 to 100, matching the three texts: with 5 it is 2 + 1, the third
  // text.
  hall.TextFormula.Text = u"[p1] mod 3 + 1";
  hall.DayCost = 1;
  hall.Deltas[2].IsFormula = 1;
  hall.Deltas[2].Formula.Text = u"[p2]-[1h2]";
  hall.Deltas[3].IsAssign = 1;
  hall.Deltas[3].Amount = -2;

  AddLocation(game, 3, u"You won in <Day> days").IsSuccess = 1;
  AddLocation(game, 4, u"You lost").IsFail = 1;
  // With no text here and no answer text on its only way out, this location is passed through
  // automatically.
  Location& corridor = AddLocation(game, 5, u"");
  corridor.Deltas[1].IsPercent = 1;
  corridor.Deltas[1].Amount = 10;

  Path& onward = AddPath(game, 1, 2, u"Go on");
  onward.Condition.Text = u"[p1]>2 and [p2]<>0";
  onward.ResultText.Text = u"You walk <Money>";
  onward.ShowOrder = 1;
  // Two paths alike in ends, answer and weight, so that play has to choose between them.
  AddPath(game, 1, 5, u"Detour").Probability = 0.5;
  AddPath(game, 1, 5, u"Detour").Probability = 0.5;
  Path& automatic = AddPath(game, 5, 2, u"");
  automatic.DayCost = 2;
  Path& win = AddPath(game, 2, 3, u"Win");
  // Gold starts at 1 to 3, so it has to grow before this condition can hold.
  win.Condition.Text = u"[p1] in [10..100]";
  win.Deltas[1].CriticalText.Text = u"Rich!";
  Path& lose = AddPath(game, 2, 4, u"Lose");
  lose.PassLimit = 2;
  lose.Deltas[2].ValueGate.Include = 0;
  lose.Deltas[2].ValueGate.Add(7);
  lose.Deltas[2].Amount = -3;
  Path& back = AddPath(game, 2, 1, u"Back");
  back.Deltas[1].ModGate.Add(2);
  back.Deltas[1].GateMask = 0;
  back.AlwaysShow = 1;
}

// Quests at the limits of play, each built on an empty quest.
inline void BuildEndlessAutomaticPaths(Quest& game) {
  // No text or answer stops the player on the way round. Each round adds one step and one day, and
  // the critical kind 0 leaves the upper limit without an ending.
  SetParameter(game, 1, u"Steps", 0, 1000000, 0);
  AddLocation(game, 1, u"").IsStart = 1;
  AddLocation(game, 2, u"");
  AddPath(game, 1, 2, u"").Deltas[1].Amount = 1;
  AddPath(game, 2, 1, u"").DayCost = 1;
}

inline void BuildCriticalFailure(Quest& game) {
  SetParameter(game, 1, u"Air", 0, 3, 1);
  // SetParameter allowed starts from 1 to 3; without the Clear those would remain beside the 3
  // wanted here.
  game.Parameters[1].StartRange.Clear();
  game.Parameters[1].StartRange.AddInterval(3, 3);
  Location& start = AddLocation(game, 1, u"Breathe <>");
  start.IsStart = 1;
  Location& room = AddLocation(game, 2, u"Less air");
  // From 3, the third arrival in this room brings Air to its critical minimum of 0: once by the
  // first path and twice by the one that leads back here.
  room.Deltas[1].Amount = -1;
  AddPath(game, 1, 2, u"In").Deltas[1].CriticalText.Text = u"Out of air";
  AddPath(game, 2, 2, u"Again");
  // No location has the number 99, so this path has no target to arrive at.
  AddPath(game, 2, 99, u"Nowhere");
}

// Both locations are marked as the start, and the path joins them, so the second is also reached
// in the ordinary way. There are no parameters and no ending.
inline void BuildTwoStarts(Quest& game) {
  AddLocation(game, 1, u"one").IsStart = 1;
  AddLocation(game, 2, u"two").IsStart = 1;
  AddPath(game, 1, 2, u"Go");
}

} // namespace SampleQuests
