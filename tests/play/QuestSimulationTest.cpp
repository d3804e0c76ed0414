// Random play of many games on the real engine: outcome shares, the causes
// of endings, reached places, reproducibility whatever the thread count,
// and replays of the games that went wrong.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <iterator>

#include "play/PlayHarness.h"
#include "play/QuestSimulation.h"
#include "support/Exception.h"

namespace {

// One answer, behind which the engine draws one of two equally weighted
// paths: to success 2 or to failure 3.
QuestBuilder CoinQuest() {
  QuestBuilder quest;
  quest.Start(1, u"Монета в воздухе.");
  quest.Success(2, u"Орёл.");
  quest.Fail(3, u"Решка.");
  quest.AddPath(1, 2, u"Подбросить");
  quest.AddPath(1, 3, u"Подбросить");
  return quest;
}

// Four answers, each ending the game its own way, and a place no path reaches:
//   "Пропасть" -> failure location 2
//   "Болото"   -> ordinary location 4 with no way out (stuck)
//   "Яд"       -> parameter 1 (failure at 0) set to 0, arriving at 5
//   "Круг"     -> location 6, which loops on itself without limit (cut off)
QuestBuilder FourWaysQuest() {
  QuestBuilder quest;
  Parameter& health = quest.ActivateParameter(1, 0, 10, 5);
  health.CriticalKind = 1;
  quest.Start(1, u"Четыре дороги.");
  quest.Fail(2, u"Вы сорвались.");
  quest.AddLocation(4, u"Трясина.");
  quest.AddLocation(5, u"Отравлены.");
  quest.AddLocation(6, u"Круг.");
  quest.AddLocation(7, u"Сюда не попасть.");
  quest.AddPath(1, 2, u"Пропасть");
  quest.AddPath(1, 4, u"Болото");
  quest.AddPath(1, 5, u"Яд").Deltas[1].IsAssign = 1;
  quest.AddPath(1, 6, u"Круг");
  quest.AddPath(6, 6, u"Ещё круг").PassLimit = 0;
  quest.AddPath(5, 1, u"Назад");
  quest.AddPath(7, 1, u"Отсюда");
  OpenAllGates(quest);
  return quest;
}

SimulationReport Simulate(const QuestBuilder& Quest, int64_t Runs, int32_t Jobs, uint64_t Seed = 7,
                          int32_t MaxSteps = 2000) {
  SimulationOptions options;
  options.Runs = Runs;
  options.Seed = Seed;
  options.Jobs = Jobs;
  options.MaxSteps = MaxSteps;
  return SimulateQuest(*Quest.Reload(), options);
}

TEST(QuestSimulation, CoinQuestSucceedsHalfTheTimeWhateverTheThreads) {
  const QuestBuilder quest = CoinQuest();
  const SimulationReport one = Simulate(quest, 10000, 1);
  const SimulationReport four = Simulate(quest, 10000, 4);

  // Four standard deviations of a share over 10,000 fair draws.
  EXPECT_NEAR(one.Share(one.Successes), 0.5, 0.02);
  EXPECT_EQ(one.Successes + one.Failures, 10000);
  EXPECT_EQ(one.FailuresByLocation, (std::map<int32_t, int64_t>{{3, one.Failures}}));
  EXPECT_EQ(one.Steps.Median, 1);

  EXPECT_EQ(four.Jobs, 4);
  EXPECT_EQ(four.Successes, one.Successes);
  ASSERT_EQ(four.Games.size(), one.Games.size());
  for (size_t r = 0; r < one.Games.size(); ++r) {
    ASSERT_EQ(four.Games[r].Outcome, one.Games[r].Outcome) << "game " << r;
  }
  EXPECT_EQ(four.PathTakes, one.PathTakes);
  EXPECT_EQ(four.LocationGames, one.LocationGames);
}

TEST(QuestSimulation, SeedsDecideTheGames) {
  const QuestBuilder quest = CoinQuest();
  EXPECT_EQ(Simulate(quest, 200, 2, 1).Successes, Simulate(quest, 200, 3, 1).Successes);
  EXPECT_NE(SimulationGameSeed(1, 0), SimulationGameSeed(1, 1));
  EXPECT_NE(SimulationGameSeed(1, 0), SimulationGameSeed(2, 0));
}

TEST(QuestSimulation, EveryKindOfEndingIsCountedWithItsCause) {
  const SimulationReport report = Simulate(FourWaysQuest(), 400, 3, 11, 50);
  EXPECT_EQ(report.Successes, 0);
  EXPECT_EQ(report.Failures + report.Stuck + report.CutOff, 400);
  EXPECT_EQ(report.FailuresByLocation, (std::map<int32_t, int64_t>{{2, report.PathGames[1]}}));
  EXPECT_EQ(report.FailuresByParameter, (std::map<int32_t, int64_t>{{1, report.PathGames[3]}}));
  EXPECT_EQ(report.StuckAtLocation, (std::map<int32_t, int64_t>{{4, report.PathGames[2]}}));
  EXPECT_EQ(report.CutOff, report.PathGames[4]);
  for (int64_t count :
       {report.PathGames[1], report.PathGames[2], report.PathGames[3], report.PathGames[4]}) {
    EXPECT_GT(count, 50); // about 100 each
  }
  // A cut-off game took the path into the loop once and the loop up to the limit.
  EXPECT_EQ(report.PathTakes[5], report.CutOff * 49);
  // Slots: 1 start, 2 failure, 3 swamp (4), 4 poison (5), 5 loop (6), 6 island (7).
  EXPECT_EQ(report.LocationGames[1], 400);
  EXPECT_EQ(report.LocationVisits[5], report.CutOff * 50);
  EXPECT_EQ(report.LocationGames[6], 0);
  EXPECT_EQ(report.PathGames[6], 0); // the way back from 5 is never offered: 5 fails at once
  // The spread is of the games that ended; a cut-off game stops at the limit.
  EXPECT_EQ(report.Steps.Max, 1);
  for (const SimulatedGame& game : report.Games) {
    EXPECT_EQ(game.Steps, game.Outcome == GameOutcome::CutOff ? 50 : 1);
  }
}

// A replay is what "rozez-quest transcript --seed --answers" plays: the
// answers in order, those that a continue wait takes included.
TEST(QuestSimulation, FirstStuckGameReplaysToTheSamePlace) {
  QuestBuilder quest;
  quest.Start(1, u"Начало.");
  quest.Success(2, u"Успех.");
  quest.AddLocation(3, u"Тупик.");
  // The engine draws whether the single path is offered (weight 0.5).
  quest.AddPath(1, 3, u"Вперёд", u"Шаг.").Probability = 0.5;
  quest.AddPath(1, 2, u"Домой", u"Дом.");
  const SimulationReport report = Simulate(quest, 100, 2);
  ASSERT_TRUE(report.FirstStuck);
  EXPECT_EQ(report.FirstStuck->Seed, SimulationGameSeed(7, report.FirstStuck->Run));
  for (int64_t r = 0; r < report.FirstStuck->Run; ++r) {
    EXPECT_NE(report.Games[r].Outcome, GameOutcome::Stuck);
  }

  PlayHarness play(report.FirstStuck->Seed);
  std::deque<int32_t> answers(report.FirstStuck->Answers.begin(), report.FirstStuck->Answers.end());
  // The answers include the "Далее" of every wait, as a transcript replays
  // them: the harness must not answer the waits itself.
  play.Platform.OnIdle = nullptr;
  play.Load(quest);
  play.Start();
  while (!answers.empty()) {
    const int32_t k = answers.front();
    answers.pop_front();
    ASSERT_TRUE(play.Click(k));
  }
  EXPECT_EQ(play.Form->Game().CurLocation, 3);
  EXPECT_THAT(play.Answers(), ::testing::IsEmpty());
}

TEST(QuestSimulation, RefusesAQuestThatCannotStart) {
  QuestBuilder quest = CoinQuest();
  quest.Game().Locations[1]->IsStart = 0;
  EXPECT_THROW(Simulate(quest, 10, 1), Exception);
  quest.Game().Locations[1]->IsStart = 1;
  quest.Game().Locations[2]->IsStart = 1;
  EXPECT_THROW(Simulate(quest, 10, 1), Exception);
}

// A path to a missing location leaves the game without answers: stuck, not
// a crash, and each thread's message boxes stay its own.
TEST(QuestSimulation, MissingLocationLeavesTheGameStuck) {
  QuestBuilder quest;
  quest.Start(1, u"Начало.");
  quest.AddPath(1, 99, u"В никуда");
  const SimulationReport report = Simulate(quest, 40, 4);
  EXPECT_EQ(report.Stuck, 40);
  EXPECT_EQ(report.StuckAtLocation, (std::map<int32_t, int64_t>{{99, 40}}));
}

// A text shown as a fallback that has to wait for "Далее" leaves answers
// on screen that take no path; random play clicks them until the step
// limit, and the game is reported as cut off instead of running for ever.
// A fallback text reached by an automatic path right after another text
// waits for "Далее"; the answers offered after the wait once took no path,
// so every game was stuck clicking them until the step limit.
TEST(QuestSimulation, AnswersAfterAFallbackTextThatWaitedTakeTheirPath) {
  QuestBuilder quest;
  quest.Start(1, u"Начало.");
  quest.AddLocation(2, u"Мост.");
  quest.AddLocation(3, u"Запасной текст.").TextAsFallback = 1;
  quest.Success(4, u"Конец.");
  quest.AddPath(1, 2, u"Идти");
  quest.AddPath(2, 3, u""); // automatic
  quest.AddPath(3, 4, u"Дальше");
  const SimulationReport report = Simulate(quest, 5, 1, 7, 30);
  EXPECT_EQ(report.CutOff, 0);
  EXPECT_EQ(report.Successes, 5);
}

TEST(QuestSimulation, ProgressEndsWithEveryGame) {
  SimulationOptions options;
  options.Runs = 50;
  options.Jobs = 2;
  std::vector<std::pair<int64_t, int64_t>> calls;
  options.OnProgress = [&](int64_t done, int64_t total) { calls.emplace_back(done, total); };
  SimulateQuest(*CoinQuest().Reload(), options);
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back(), std::make_pair(int64_t{50}, int64_t{50}));
}

// The threads of this process where Linux lists them. Elsewhere there is
// no telling (node even keeps a thread that ended for the next one).
std::optional<long> ThreadCount() {
#ifndef __linux__
  return std::nullopt;
#else
  std::error_code error;
  const std::filesystem::directory_iterator tasks("/proc/self/task", error);
  if (error) {
    return std::nullopt;
  }
  return static_cast<long>(std::distance(tasks, std::filesystem::directory_iterator()));
#endif
}

TEST(QuestSimulation, OneJobStartsNoThreadAndMoreJobsDo) {
  if (!ThreadCount()) {
    GTEST_SKIP() << "no list of threads here";
  }
  // The most threads seen beyond those before, while the games are played:
  // games cut off after many steps, more of them until progress is
  // reported in between (sooner on a slow build) and, for more jobs, until
  // a thread is seen (on a loaded machine the first reports may come before
  // any has started).
  auto threadsStarted = [](int32_t Jobs) {
    std::optional<long> most;
    for (int64_t runs = 4; runs <= 4096 && (!most || (Jobs > 1 && *most == 0)); runs *= 2) {
      SimulationOptions options;
      options.Runs = runs;
      options.Jobs = Jobs;
      options.MaxSteps = 100000;
      const long before = *ThreadCount();
      options.OnProgress = [&](int64_t Done, int64_t Total) {
        if (Done < Total) {
          most = std::max(most.value_or(0), *ThreadCount() - before);
        }
      };
      SimulateQuest(*FourWaysQuest().Reload(), options);
    }
    return most;
  };
  EXPECT_EQ(threadsStarted(1), 0);
  // A thread whose games are done may have ended already.
  EXPECT_THAT(threadsStarted(3), testing::Optional(testing::AllOf(testing::Ge(1), testing::Le(2))));
}

} // namespace
