// Step back: the screen and the whole game before an answer come back, over
// automatic chains, continue waits, the end of a game and the start.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "formula/SharedRandom.h"
#include "play/GameRecord.h"

using ::testing::ElementsAre;

namespace {

// A walk that changes everything a step back restores: a parameter shown
// in blue and on the panel, a location with texts in turn, pass limits,
// days, an automatic path with a result text (a continue wait), a success.
QuestBuilder WalkQuest() {
  QuestBuilder q;
  q.ActivateParameter(1, 0, 100, 5, u"Золото: <>");
  q.Start(1, u"Начало, золото [p1]");
  Location& hall = q.AddLocation(2, u"Зал А");
  hall.Texts[2].Text = u"Зал Б";
  hall.DayCost = 1;
  q.AddLocation(3, u"Коридор");
  q.AddLocation(4, u"Тупик");
  q.Success(5, u"Победа");
  Path& go = q.AddPath(1, 2, u"Идти", u"Вы идёте, золото [p1]");
  go.Deltas[1].Amount = 10;
  go.PassLimit = 2;
  q.AddPath(2, 1, u"Вернуться").PassLimit = 1;
  Path& corridor = q.AddPath(2, 3, u"В коридор");
  corridor.DayCost = 2;
  corridor.PassLimit = 0;
  Path& carried = q.AddPath(3, 4, u"", u"Вас несёт дальше");
  carried.Deltas[1].Amount = -3;
  carried.PassLimit = 0;
  q.AddPath(4, 2, u"Назад").PassLimit = 0;
  q.AddPath(4, 5, u"Выход");
  OpenAllGates(q);
  return q;
}

} // namespace

TEST(StepBack, EveryStepBackReturnsTheGameAsItStoodBeforeThatAnswer) {
  PlayHarness h;
  h.Load(WalkQuest());
  h.Start();
  std::vector<std::string> before;
  // Идти (wait), Вернуться, Идти, В коридор (automatic chain, waits), Назад,
  // В коридор.
  for (int answer : {1, 1, 1, 1, 1, 1}) {
    before.push_back(GameRecord(h));
    ASSERT_TRUE(h.Click(answer)) << before.size();
  }
  EXPECT_EQ(h.TextUtf8(), "Тупик");
  EXPECT_EQ(h.Form->StepBackDepth(), 6u);
  while (!before.empty()) {
    ASSERT_TRUE(h.Platform.Click(h.Form->Controls().BackButton));
    EXPECT_EQ(GameRecord(h), before.back()) << "step " << before.size();
    before.pop_back();
  }
  EXPECT_FALSE(h.Form->CanStepBack());
  EXPECT_FALSE(h.Platform.Click(h.Form->Controls().BackButton));
  EXPECT_TRUE(h.Form->Controls().BackButton->Visible());
}

TEST(StepBack, AfterTheEndItReturnsToTheLastScreenWithAnswers) {
  PlayHarness h;
  h.Load(WalkQuest());
  h.Start();
  for (int answer : {1, 2}) {
    h.Click(answer);
  }
  const std::string lastAnswers = GameRecord(h);
  h.Click(2); // Выход
  EXPECT_THAT(h.Answers(), ElementsAre("- Конец квеста"));
  h.Click(1);
  EXPECT_TRUE(h.Answers().empty());
  ASSERT_TRUE(h.Platform.Click(h.Form->Controls().BackButton));
  EXPECT_EQ(GameRecord(h), lastAnswers);
  // And the game goes on from there.
  h.Click(2);
  EXPECT_EQ(h.TextUtf8(), "Победа");
}

TEST(StepBack, DuringAWaitTheTurnIsAbandonedAndItsAnswerUndone) {
  PlayHarness h;
  h.Load(WalkQuest());
  h.Start();
  const std::string start = GameRecord(h);
  h.WaitActions.push_back([&h] { h.Platform.Click(h.Form->Controls().BackButton); });
  h.Click(1); // the result text waits for "Далее"; "<" instead
  EXPECT_EQ(h.WaitTexts.size(), 1u);
  EXPECT_EQ(GameRecord(h), start);
  EXPECT_FALSE(h.Form->WaitingForContinue());
  EXPECT_FALSE(h.Form->CanStepBack());
  h.Click(1);
  EXPECT_EQ(h.TextUtf8(), "Зал А");
}

TEST(StepBack, TheGeneratorIsNotRewound) {
  QuestBuilder q;
  q.Start(1, u"Развилка");
  q.AddLocation(2, u"Левый");
  q.AddLocation(3, u"Правый");
  q.AddPath(1, 2, u"Идти").PassLimit = 0;
  q.AddPath(1, 3, u"Идти").PassLimit = 0;
  PlayHarness h;
  h.Load(q);
  h.Start();
  h.Click(1);
  const uint32_t afterAnswer = h.Form->Game().Random.GetState();
  h.Platform.Click(h.Form->Controls().BackButton);
  EXPECT_EQ(h.Form->Game().Random.GetState(), afterAnswer);
  EXPECT_EQ(h.TextUtf8(), "Развилка");
}

TEST(StepBack, StartAndLoadForgetTheSteps) {
  PlayHarness h;
  h.Load(WalkQuest());
  h.Start();
  h.Click(1);
  ASSERT_TRUE(h.Form->CanStepBack());
  h.Start();
  EXPECT_FALSE(h.Form->CanStepBack());
  EXPECT_FALSE(h.Form->Controls().BackButton->Enabled());
  h.Click(1);
  h.Load(WalkQuest(), "second.qm");
  EXPECT_FALSE(h.Form->CanStepBack());
  EXPECT_FALSE(h.Platform.Click(h.Form->Controls().BackButton));
}

TEST(StepBack, ChainThatWrapsTheHistoryComesBackWhole) {
  // One answer leads into 2400 automatic paths: the history wraps several
  // times within the turn, and the step back puts every row back.
  QuestBuilder q;
  q.Start(1, u"Начало");
  q.AddLocation(2, u"");
  q.AddLocation(3, u"");
  q.AddPath(1, 1, u"Шаг").PassLimit = 0;
  q.AddPath(1, 2, u"В петлю");
  q.AddPath(2, 3, u"").PassLimit = 0;
  q.AddPath(3, 2, u"").PassLimit = 0;
  PlayHarness h;
  h.Load(q);
  h.Start();
  for (int step = 0; step < 300; ++step) {
    h.Click(1);
  }
  const std::string before = GameRecord(h);
  h.Click(2);
  EXPECT_TRUE(h.Answers().empty());
  ASSERT_TRUE(h.Platform.Click(h.Form->Controls().BackButton));
  EXPECT_EQ(GameRecord(h), before);
  EXPECT_EQ(h.Form->Game().History[299].Path, 1);
}
