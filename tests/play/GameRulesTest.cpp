// The engine on its own, with no window: a game is a value that commands
// change, a continue wait is a turn kept in the game, and a copy of a game
// plays on exactly as the original.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "play/GameRules.h"
#include "quest/QuestBuilder.h"
#include "support/CodePage.h"

using ::testing::ElementsAre;

namespace {

// Two answers out of the start, each with a result text, so that the
// location text after it waits for "Далее"; a random start value and a
// random change, so that the generator matters.
std::shared_ptr<const CompiledQuest> WaitingQuest() {
  QuestBuilder q;
  q.ActivateParameter(1, 0, 100, 0, u"Сила: <>").StartRange.AddInterval(10, 90);
  q.Start(1, u"Развилка, сила [p1]");
  q.AddLocation(2, u"Лес, сила [p1]");
  q.AddLocation(3, u"Поле");
  q.Game().Ranger.Text = u"Странник";
  q.Game().QuestDescription.Text = u"Удачи, <Ranger>!";
  for (int to : {2, 3}) {
    Path& path = q.AddPath(1, to, to == 2 ? u"В лес" : u"В поле", u"Вы идёте");
    path.PassLimit = 0;
    path.Deltas[1].IsFormula = 1;
    path.Deltas[1].Formula.Text = u"[p1]+[1..5]";
    q.AddPath(to, 1, u"Назад").PassLimit = 0;
  }
  for (int32_t j = 1; j <= q.Game().PathCount; ++j) {
    q.Game().Paths[j]->Deltas[1].GateMax = 1000; // new paths admit only 0 and 1
  }
  auto model = std::make_shared<Quest>();
  model->CopyFrom(q.Game());
  return std::make_shared<const CompiledQuest>(std::move(model));
}

std::vector<std::string> Answers(const GameState& Game) {
  std::vector<std::string> answers;
  for (int32_t k = 1; k <= Game.AnswerCount; ++k) {
    answers.push_back(Game.Answers[k].Caption);
  }
  return answers;
}

// What a player could see of a game, and the generator behind it.
std::string ScreenOf(const GameState& Game) {
  std::string screen = WideToAnsi(Game.ShownStory.Text) + " |";
  for (const std::string& answer : Answers(Game)) {
    screen += " " + answer;
  }
  return screen + " | " + Game.Panel + " | " + std::to_string(Game.Random.GetState());
}

class GameRulesTest : public ::testing::Test {
protected:
  void SetUp() override {
    EnsureMessageTexts();
    Rules = std::make_unique<GameRules>(WaitingQuest());
    Game.Random.Seed(5);
    Rules->StartGame(Game, Events);
  }
  std::unique_ptr<GameRules> Rules;
  GameState Game;
  GameEvents Events;
};

} // namespace

TEST_F(GameRulesTest, AWaitIsATurnKeptInTheGameAndTheContinueClickResumesIt) {
  ASSERT_THAT(Answers(Game), ElementsAre("- В лес", "- В поле"));
  Rules->ClickAnswer(Game, 1, Events);
  // The result text is shown; the location's text waits in the game.
  ASSERT_EQ(Events.size(), 1u);
  EXPECT_EQ(Events[0].What, GameEvent::Kind::ContinueWait);
  Events.clear();
  EXPECT_TRUE(Game.WaitingForContinue());
  EXPECT_EQ(WideToAnsi(Game.ShownStory.Text), "Вы идёте");
  EXPECT_THAT(Answers(Game), ElementsAre("- Далее"));
  EXPECT_EQ(Game.PendingAction, PendingKind::Proceed);
  Rules->ClickAnswer(Game, 1, Events);
  EXPECT_FALSE(Game.WaitingForContinue());
  EXPECT_EQ(WideToAnsi(Game.ShownStory.Text), "Лес, сила " + std::to_string(Game.ParValues[1]));
  EXPECT_THAT(Answers(Game), ElementsAre("- Назад"));
  EXPECT_TRUE(Events.empty());
}

TEST_F(GameRulesTest, ACopyOfAGamePlaysOnAsTheOriginalAndApartFromIt) {
  Rules->ClickAnswer(Game, 2, Events);
  ASSERT_TRUE(Game.WaitingForContinue());
  // Copied in the middle of a turn: the copy resumes it the same way.
  GameState copy = Game;
  for (int32_t k : {1, 1, 1, 1, 2, 1}) {
    Rules->ClickAnswer(Game, k, Events);
    Rules->ClickAnswer(copy, k, Events);
    EXPECT_EQ(ScreenOf(copy), ScreenOf(Game));
  }
  // Playing one moves nothing of the other.
  const std::string original = ScreenOf(Game);
  Rules->ClickAnswer(copy, 1, Events);
  Rules->ClickAnswer(copy, 1, Events);
  EXPECT_EQ(ScreenOf(Game), original);
  EXPECT_NE(ScreenOf(copy), original);
}

TEST_F(GameRulesTest, ADroppedWaitLeavesTheGameAsTheWaitFoundItWithoutAnswers) {
  Rules->ClickAnswer(Game, 1, Events);
  ASSERT_TRUE(Game.WaitingForContinue());
  const int32_t location = Game.CurLocation;
  const std::u16string shown = Game.ShownStory.Text;
  Rules->DropWaitingTurn(Game);
  EXPECT_FALSE(Game.WaitingForContinue());
  EXPECT_EQ(Game.AnswerCount, 0);
  EXPECT_EQ(Game.CurLocation, location);
  EXPECT_EQ(Game.ShownStory.Text, shown);
  // A click now has nothing to resume and changes nothing.
  Rules->ClickAnswer(Game, 1, Events);
  EXPECT_EQ(Game.ShownStory.Text, shown);
  // A step back returns to the screen before the answer.
  ASSERT_TRUE(Game.CanStepBack());
  Rules->StepBack(Game);
  EXPECT_THAT(Answers(Game), ElementsAre("- В лес", "- В поле"));
}

TEST_F(GameRulesTest, AGameWithoutPlayerRecordsPlaysTheSameGame) {
  GameState bare;
  bare.KeepPlayerRecords = false;
  bare.Random.Seed(5);
  Rules->StartGame(bare, Events);
  for (int32_t k : {1, 1, 1, 1, 2, 1, 1, 1}) {
    Rules->ClickAnswer(Game, k, Events);
    Rules->ClickAnswer(bare, k, Events);
    EXPECT_EQ(ScreenOf(bare), ScreenOf(Game));
  }
  EXPECT_TRUE(bare.StepBackStack.empty());
  EXPECT_TRUE(bare.StoryLog.empty());
  EXPECT_FALSE(Game.StoryLog.empty());
}

// What a front end does, through the commands alone: a game set up, played,
// forgotten at another quest's load, and set up again from the same seed.
TEST(GameRulesSetUp, AFrontEndPlaysThroughTheCommandsAlone) {
  EnsureMessageTexts();
  GameRules rules(WaitingQuest());
  GameState game;
  GameEvents events;
  rules.SeedGame(game, 5);
  rules.ClearScreen(game);
  EXPECT_EQ(WideToAnsi(rules.BeginNewGame(game, u"")), "Удачи, Странник!");
  EXPECT_FALSE(game.Active) << "no game under way before the start";
  EXPECT_EQ(WideToAnsi(rules.BeginNewGame(game, u"Ольга")), "Удачи, Ольга!");
  EXPECT_EQ(WideToAnsi(game.Ranger), "Ольга");
  rules.StartGame(game, events);
  const std::string first = ScreenOf(game);
  rules.ClickAnswer(game, 1, events);
  ASSERT_TRUE(game.WaitingForContinue());

  rules.ForgetGame(game);
  EXPECT_FALSE(game.Active);
  EXPECT_FALSE(game.WaitingForContinue());
  EXPECT_FALSE(game.CanStepBack());
  EXPECT_EQ(game.AnswerCount, 0);
  EXPECT_TRUE(game.StoryLog.empty());
  EXPECT_TRUE(game.CurrentText.empty()) << "the texts chosen belonged to the quest replaced";

  rules.SeedGame(game, 5);
  rules.BeginNewGame(game, u"Ольга");
  rules.StartGame(game, events);
  EXPECT_EQ(ScreenOf(game), first);
}

TEST(GameRulesCounts, AQuestDeclaringANegativePathCountPlaysWithoutPaths) {
  // A file may declare a negative count; it reads no records, and a game
  // over it must size nothing from the count.
  EnsureMessageTexts();
  QuestBuilder q;
  q.Start(1, u"Начало");
  q.AddLocation(2, u"Конец");
  q.AddPath(1, 2, u"Дальше");
  auto model = std::make_shared<Quest>();
  model->CopyFrom(q.Game());
  model->PathCount = -167772153;
  GameRules rules(std::make_shared<const CompiledQuest>(model));
  GameState game;
  GameEvents events;
  rules.StartGame(game, events);
  EXPECT_EQ(WideToAnsi(game.ShownStory.Text), "Начало");
  EXPECT_EQ(game.AnswerCount, 0);
  const SavedGame saved = rules.CaptureGameWithSteps(game, u"q");
  rules.RestoreGame(game, saved);
  EXPECT_EQ(WideToAnsi(game.ShownStory.Text), "Начало");
}
