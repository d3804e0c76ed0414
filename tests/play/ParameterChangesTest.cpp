// Parameter changes of paths and locations, clamping, and the critical
// values that end a game.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>

#include "formula/SharedRandom.h"
#include "play/PlayHarness.h"

using ::testing::ElementsAre;

namespace {

// Start 1 --"Шаг"--> 2 --"Дальше"--> 3, parameters 1 and 2 active.
QuestBuilder TwoStepQuest(int32_t Start1, int32_t Min1 = -100, int32_t Max1 = 100) {
  QuestBuilder q;
  q.ActivateParameter(1, Min1, Max1, Start1);
  q.ActivateParameter(2, -100, 100, 3);
  q.Start(1, u"Старт");
  q.AddLocation(2, u"Середина");
  q.AddLocation(3, u"Конец");
  q.AddPath(1, 2, u"Шаг");
  q.AddPath(2, 3, u"Дальше");
  // Gates are opened last because OpenAllGates walks the paths that exist at that moment.
  // Parameter 2 starts at 3, outside the 0..1 that a new path's gates admit, so without this the
  // steps would be closed.
  OpenAllGates(q);
  return q;
}

int32_t AfterStep(QuestBuilder& q, int32_t Number = 1) {
  PlayHarness h;
  h.Load(q);
  h.Start();
  h.Click(1);
  return h.Form->Game().ParValues[Number];
}

} // namespace

TEST(ParameterChanges, KindsOfChangeAndClamping) {
  struct Case {
    const char* What;
    int32_t Start, Min, Max;
    std::function<void(ParameterDelta&)> Change;
    int32_t Expected;
  };
  const Case cases[] = {
      {"add", 10, -100, 100, [](ParameterDelta& d) { d.Amount = 5; }, 15},
      {"below min", 10, -100, 100, [](ParameterDelta& d) { d.Amount = -500; }, -100},
      {"assign above max", 10, 0, 50,
       [](ParameterDelta& d) {
         d.IsAssign = 1;
         d.Amount = 100;
       },
       50},
      {"15 %", 10, -100, 100,
       [](ParameterDelta& d) {
         // 10 plus 15 % is 11.5 and becomes 12, while 12.5 and 10.5 in the next two cases become
         // 12 and 10: a half goes to the even neighbour. For -10 the result -11.5 becomes -12 by
         // the same rule.
         d.IsPercent = 1;
         d.Amount = 15;
       },
       12},
      {"25 %", 10, -100, 100,
       [](ParameterDelta& d) {
         d.IsPercent = 1;
         d.Amount = 25;
       },
       12},
      {"5 %", 10, -100, 100,
       [](ParameterDelta& d) {
         d.IsPercent = 1;
         d.Amount = 5;
       },
       10},
      {"-10 by 15 %", -10, -100, 100,
       [](ParameterDelta& d) {
         d.IsPercent = 1;
         d.Amount = 15;
       },
       -12},
      {"formula", 10, -100, 100,
       [](ParameterDelta& d) {
         // The result of a formula replaces the value: parameter 2 is 3, so 6 is expected, not 10
         // + 6.
         d.IsFormula = 1;
         d.Formula.Text = u"[p2]*2";
       },
       6},
      {"broken formula", 10, -100, 100,
       [](ParameterDelta& d) {
         d.IsFormula = 1;
         d.Formula.Text = u"x";
       },
       10},
      {"empty formula", 10, -100, 100, [](ParameterDelta& d) { d.IsFormula = 1; }, 10},
      {"min above max", 10, 20, 5, [](ParameterDelta& d) { d.Amount = 1; }, 20},
      {"sum beyond 32 bits", 2000000000, INT_MIN, INT_MAX,
       [](ParameterDelta& d) { d.Amount = 2000000000; }, INT_MAX},
      {"percent beyond 32 bits", -2000000000, INT_MIN, INT_MAX,
       [](ParameterDelta& d) {
         // -2000000000 plus 200 % is -6000000000, and the sum in the case before is 4000000000.
         // Both have to be clamped before they are narrowed to int32_t: wrapped to 32 bits, the
         // sum would be -294967296 and lie inside the bounds.
         d.IsPercent = 1;
         d.Amount = 200;
       },
       INT_MIN},
  };
  // With Min 20 and Max 5 the sum 11 breaks both bounds at once; 20 is expected, so Min has the
  // last word.
  for (const Case& c : cases) {
    QuestBuilder q = TwoStepQuest(c.Start, c.Min, c.Max);
    // The start range is emptied so that StartValue alone sets the starting number, even beside
    // bounds such as 20..5 that cannot hold it.
    q.Game().Parameters[1].StartRange.Clear();
    q.Game().Parameters[1].StartValue = c.Start;
    c.Change(q.Game().Paths[1]->Deltas[1]);
    EXPECT_EQ(AfterStep(q), c.Expected) << c.What;
  }
}

TEST(ParameterChanges, EveryDeltaSeesTheValuesFromBeforeTheStep) {
  QuestBuilder q = TwoStepQuest(10);
  q.Game().Paths[1]->Deltas[1].Amount = 5;
  ParameterDelta& copy = q.Game().Paths[1]->Deltas[2];
  copy.IsFormula = 1;
  // Parameter 1 goes from 10 to 15 in the same step. Reading the new value would give 15 here, so
  // the expected 10 shows that the formula works on the old ones.
  copy.Formula.Text = u"[p1]";
  PlayHarness h;
  h.Load(q);
  h.Start();
  h.Click(1);
  EXPECT_EQ(h.Form->Game().ParValues[1], 15);
  EXPECT_EQ(h.Form->Game().ParValues[2], 10);
}

TEST(ParameterChanges, InactiveParameterNeverChangesNorEndsTheGame) {
  QuestBuilder q = TwoStepQuest(10);
  Parameter& inactive = q.Game().Parameters[3];
  inactive.StartValue = 4;
  inactive.CriticalKind = 1;
  inactive.CriticalAtMin = 0;
  inactive.Max = 5;
  // Were parameter 3 active, 4 + 10 would be clamped to 5, its critical end, and the game would
  // fail.
  q.Game().Paths[1]->Deltas[3].Amount = 10;
  PlayHarness h;
  h.Load(q);
  h.Start();
  h.Click(1);
  EXPECT_EQ(h.Form->Game().ParValues[3], 4);
  EXPECT_EQ(h.TextUtf8(), "Середина");
}

namespace {

// Parameter 1 fails the game at its Min 0; it starts at 1.
QuestBuilder FailAtZeroQuest() {
  QuestBuilder q = TwoStepQuest(1, 0, 10);
  Parameter& life = q.Game().Parameters[1];
  life.CriticalKind = 1;
  // CriticalAtMin picks the end that counts, 1 for Min and 0 for Max; CriticalKind picks the
  // outcome, 1 for failure and 2 for success.
  life.CriticalAtMin = 1;
  life.CriticalMessage.Text = u"Вы погибли";
  return q;
}

} // namespace

TEST(ParameterChanges, LocationWithAWayOutDoesNotFail) {
  QuestBuilder q = FailAtZeroQuest();
  q.Game().Locations[2]->Deltas[1].Amount = -1;
  PlayHarness h;
  h.Load(q);
  h.Start();
  h.Click(1);
  EXPECT_EQ(h.Form->Game().ParValues[1], 0);
  EXPECT_EQ(h.TextUtf8(), "Середина");
  EXPECT_THAT(h.Answers(), ElementsAre("- Дальше"));
}

TEST(ParameterChanges, LocationWithoutAWayOutFails) {
  QuestBuilder q = FailAtZeroQuest();
  q.Game().Locations[2]->Deltas[1].Amount = -1;
  // The gate is compared with the value after the location's change; the 1 held before it would
  // still pass.
  q.Game().Paths[2]->Deltas[1].GateMin = 1; // the only way out is closed at 0
  PlayHarness h;
  h.Load(q);
  h.Start();
  h.Click(1);
  EXPECT_EQ(h.TextUtf8(), "Вы погибли");
  EXPECT_THAT(h.Answers(), ElementsAre("- Игра кончилась"));
  EXPECT_EQ(h.Form->Game().Phase, GamePhase::CriticalFail);
  // A failed game closes in two steps: the critical message with a single answer, then, once that
  // is clicked, the closing text.
  h.Click(1);
  EXPECT_EQ(h.TextUtf8(), "Квест провален. Можете попробовать сыграть снова.");
}

TEST(ParameterChanges, PathChangeFailsAtOnceWithTheDeltasOwnText) {
  QuestBuilder q = FailAtZeroQuest();
  // Location 2 would offer an open path, but a critical change made by a path does not look for
  // one. The delta's CriticalText also takes the place of the parameter's own message.
  q.Game().Paths[1]->Deltas[1].Amount = -1;
  q.Game().Paths[1]->Deltas[1].CriticalText.Text = u"Упал со скалы, <Ranger>";
  PlayHarness h;
  h.Load(q);
  h.Start("Иван");
  h.Click(1);
  EXPECT_EQ(h.TextUtf8(), "Упал со скалы, Иван");
  // The pair is start and length in characters: 15 stand before the name, so it starts at 16
  // counted from one, and it is 4 long.
  EXPECT_THAT(h.Blue(), ElementsAre(std::pair(16, 4)));
  EXPECT_THAT(h.Answers(), ElementsAre("- Игра кончилась"));
}

TEST(ParameterChanges, FailureWinsOverSuccessInOneStep) {
  QuestBuilder q = FailAtZeroQuest();
  Parameter& gold = q.Game().Parameters[2];
  gold.CriticalKind = 2;
  gold.CriticalAtMin = 0;
  gold.CriticalMessage.Text = u"Богатство";
  q.Game().Paths[1]->Deltas[1].Amount = -1;
  // 3 + 1000 is clamped to 100, the success end, in the same step that takes parameter 1 down to
  // 0.
  q.Game().Paths[1]->Deltas[2].Amount = 1000;
  PlayHarness h;
  h.Load(q);
  h.Start();
  h.Click(1);
  EXPECT_EQ(h.TextUtf8(), "Вы погибли");
}

TEST(ParameterChanges, SuccessParameterAtALocationWithOpenPathsWins) {
  QuestBuilder q = TwoStepQuest(1, 0, 3);
  Parameter& gold = q.Game().Parameters[1];
  gold.CriticalKind = 2;
  gold.CriticalAtMin = 0;
  gold.CriticalMessage.Text = u"Богатство: [p1]";
  // 1 + 5 is clamped to 3 and so reaches Max. Unlike a failure, a success is not held back by the
  // open path to location 3, and its message shows the clamped value.
  q.Game().Locations[2]->Deltas[1].Amount = 5;
  q.Game().Locations[2]->DayCost = 4;
  PlayHarness h;
  h.Load(q);
  h.Start();
  h.Click(1);
  EXPECT_EQ(h.TextUtf8(), "Богатство: 3");
  EXPECT_THAT(h.Answers(), ElementsAre("- Квест успешно завершен"));
  h.Click(1);
  EXPECT_EQ(h.TextUtf8(), "Вы успешно прошли квест. Если очень понравилось, можете сыграть "
                          "снова.\r\nКвест длился дней: 4");
}

TEST(ParameterChanges, SuccessAfterAResultTextWaitsThenOffersTheEnd) {
  QuestBuilder q = TwoStepQuest(1, 0, 3);
  Parameter& gold = q.Game().Parameters[1];
  gold.CriticalKind = 2;
  gold.CriticalAtMin = 0;
  gold.CriticalMessage.Text = u"Богатство";
  q.Game().Paths[1]->Deltas[1].Amount = 5;
  q.Game().Paths[1]->ResultText.Text = u"Нашли клад";
  PlayHarness h;
  h.Load(q);
  h.Start();
  // The click leads into a wait showing the path's result text. The harness records that text and
  // answers the wait itself, so the success message is already on screen when Click returns.
  h.Click(1);
  ASSERT_EQ(h.WaitTexts.size(), 1u);
  EXPECT_EQ(WideToAnsi(h.WaitTexts[0]), "Нашли клад");
  EXPECT_EQ(h.TextUtf8(), "Богатство");
  EXPECT_THAT(h.Answers(), ElementsAre("- Квест успешно завершен"));
}

TEST(ParameterChanges, AParameterThatStaysAtItsEndDoesNotTriggerAgain) {
  QuestBuilder q = FailAtZeroQuest();
  q.Game().Parameters[1].StartRange.Clear();
  q.Game().Parameters[1].StartValue = 0;
  q.Game().Paths[1]->Deltas[1].Amount = -1; // clamped to 0: unchanged
  PlayHarness h;
  h.Load(q);
  h.Start();
  h.Click(1);
  EXPECT_EQ(h.TextUtf8(), "Середина");
}

// Every changed active parameter of a location asks for a way out before its
// kind is looked at, and each asking stops at the first open path: the draws
// of the conditions show how often the paths were tried.
TEST(ParameterChanges, WayOutIsSoughtForEachChangedParameterUpToTheFirstOpenPath) {
  struct Case {
    bool ChangeFirst; // parameter 1 is of no critical kind
    bool WaysClosed;
    // Parameter 2 changes in each case, parameter 1 if ChangeFirst is set. Open ways cost 2
    // parameters x 1 path x 2 draws = 4, or 2 for one parameter; closed ways cost 2 x 2 paths x 2
    // = 8.
    int Draws;
    bool Fails;
  };
  for (const Case& c :
       {Case{true, false, 4, false}, Case{false, false, 2, false}, Case{true, true, 8, true}}) {
    QuestBuilder q = TwoStepQuest(10);
    q.AddPath(2, 3, u"Обход");
    // Needed again because path 3 was added after TwoStepQuest had opened the gates; it must also
    // come before the narrowing below, which it would undo.
    OpenAllGates(q);
    Parameter& life = q.Game().Parameters[2];
    life.CriticalKind = 1;
    life.CriticalAtMin = 0;
    for (int32_t j = 2; j <= 3; ++j) {
      q.Game().Paths[j]->Condition.Text = u"[1..10]>0"; // two draws a try, always true
      if (c.WaysClosed) {
        // The 100 in cur[2] is above 99, so both paths are shut. Their conditions are still
        // evaluated, or the count could not reach 8.
        q.Game().Paths[j]->Deltas[2].GateMax = 99;
      }
    }
    PlayHarness h;
    h.Load(q);
    h.Start();
    const ParameterValues before = h.Form->Game().ParValues;
    ParameterValues cur = before;
    cur[1] += c.ChangeFirst ? 1 : 0;
    cur[2] = 100;
    const uint32_t state = h.Form->Game().Random.GetState();
    const bool fails =
        h.Rules().LocationFails(h.Form->LoadedQuest().FindLocationIndex(2), cur, before);
    RandomGenerator replica;
    replica.SetState(state);
    int draws = 0;
    // Stepping the replica from the state saved before the rule until both states agree counts the
    // rule's draws. The cap of 20 ends the loop if they never meet.
    while (replica.GetState() != h.Form->Game().Random.GetState() && draws < 20) {
      replica.Random(1);
      ++draws;
    }
    EXPECT_EQ(draws, c.Draws) << c.ChangeFirst << c.WaysClosed;
    EXPECT_EQ(fails, c.Fails) << c.ChangeFirst << c.WaysClosed;
    EXPECT_EQ(h.Form->Game().CriticalPar, c.Fails ? 2 : 0);
  }
}
