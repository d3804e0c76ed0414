// The search over a quest's states, on small quests whose answers are known
// by construction, and on the demo quest; every line it reports replays
// with the transcript to the state it names.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/QuestToolRun.h"
#include "explore/Explore.h"
#include "play/CompiledQuest.h"
#include "play/PlayHarness.h"
#include "play/QuestSimulation.h"
#include "quest/QuestBuilder.h"

namespace {

ExploreReport Explore(const QuestBuilder& Built, ExploreOptions Options = {}) {
  Options.Jobs = Options.Jobs > 0 ? Options.Jobs : 2;
  std::shared_ptr<const Quest> model = Built.Reload();
  return ExploreQuest(std::make_shared<const CompiledQuest>(model), Options);
}

Path& Unlimited(Path& Way) {
  Way.PassLimit = 0;
  return Way;
}

// Start 1 to success 2; location 3 has a path but none leads to it.
QuestBuilder WithUnreachableLocation() {
  QuestBuilder quest;
  quest.Start(1, u"Начало");
  quest.Success(2, u"Победа");
  quest.AddLocation(3, u"Забытое");
  quest.AddPath(1, 2, u"Вперёд");
  quest.AddPath(3, 2, u"Оттуда");
  OpenAllGates(quest);
  return quest;
}

// A path whose gate on p1 (always 0) asks for 5: shown greyed, never open;
// and the way on.
QuestBuilder WithGateThatNeverOpens() {
  QuestBuilder quest;
  quest.ActivateParameter(1, 0, 10, 0);
  quest.Start(1, u"Дверь");
  quest.Success(2, u"Победа");
  quest.AddPath(1, 2, u"Обойти");
  OpenAllGates(quest);
  Path& locked = quest.AddPath(1, 2, u"Открыть");
  locked.AlwaysShow = 1;
  for (int32_t i = 1; i <= 48; ++i) {
    locked.Deltas[i].GateMin = -1000;
    locked.Deltas[i].GateMax = 1000;
  }
  locked.Deltas[1].GateMin = 5;
  locked.Deltas[1].GateMax = 5;
  return quest;
}

// A die is cast (p1 := [1..6]); only a six opens the way of six more
// answers to the success, anything else only gives up.
QuestBuilder WithLuckyLine() {
  QuestBuilder quest;
  quest.ActivateParameter(1, 0, 10, 0);
  quest.Start(1, u"Кость");
  quest.AddLocation(2, u"Бросок: [p1]");
  for (int32_t n = 3; n <= 7; ++n) {
    quest.AddLocation(n, u"Шаг " + AnsiToWide(std::to_string(n)));
  }
  quest.Success(8, u"Победа");
  quest.Fail(9, u"Поражение");
  Path& cast = quest.AddPath(1, 2, u"Бросить");
  cast.Deltas[1].IsFormula = 1;
  cast.Deltas[1].Formula.Text = u"[1..6]";
  quest.AddPath(2, 3, u"Дальше").Condition.Text = u"[p1] = 6";
  quest.AddPath(2, 9, u"Сдаться");
  for (int32_t n = 3; n <= 7; ++n) {
    quest.AddPath(n, n + 1, u"Идти");
  }
  OpenAllGates(quest);
  return quest;
}

// A path to a location without paths that is no ending.
QuestBuilder WithDeadEnd() {
  QuestBuilder quest;
  quest.Start(1, u"Развилка");
  quest.AddLocation(2, u"Тупик");
  quest.Success(3, u"Победа");
  quest.AddPath(1, 2, u"Налево");
  quest.AddPath(1, 3, u"Направо");
  OpenAllGates(quest);
  return quest;
}

// Two rooms that lead only to each other, beside the way to win.
QuestBuilder WithLoop() {
  QuestBuilder quest;
  quest.Start(1, u"Вход");
  quest.AddLocation(2, u"Зал");
  quest.AddLocation(3, u"Коридор");
  quest.Success(4, u"Победа");
  quest.AddPath(1, 4, u"Выйти");
  quest.AddPath(1, 2, u"Войти");
  Unlimited(quest.AddPath(2, 3, u"В коридор"));
  Unlimited(quest.AddPath(3, 2, u"В зал"));
  OpenAllGates(quest);
  return quest;
}

// Two answers, one ending at once; then a coin (two paths of one answer
// text, equal weights) or giving up: the best play wins 1/2, random play
// 1/2 * 1/2 * 1/2.
QuestBuilder WithCoin() {
  QuestBuilder quest;
  quest.Start(1, u"Стол");
  quest.AddLocation(2, u"Монета");
  quest.Success(3, u"Победа");
  quest.Fail(4, u"Поражение");
  quest.AddPath(1, 2, u"Сесть");
  quest.AddPath(1, 4, u"Уйти");
  quest.AddPath(2, 3, u"Бросить");
  quest.AddPath(2, 4, u"Бросить");
  quest.AddPath(2, 4, u"Сдаться");
  OpenAllGates(quest);
  return quest;
}

// A draw of 1,000 values that lands in the game (p1 := [1..1000]).
QuestBuilder WithWideDraw() {
  QuestBuilder quest;
  quest.ActivateParameter(1, 0, 2000, 0);
  quest.Start(1, u"Лотерея");
  quest.Success(2, u"Итог");
  Path& draw = quest.AddPath(1, 2, u"Тянуть");
  draw.Deltas[1].IsFormula = 1;
  draw.Deltas[1].Formula.Text = u"[1..1000]";
  OpenAllGates(quest);
  return quest;
}

// The path's text is the player's name alone: shown, with "Далее", only
// when there is a name.
QuestBuilder WithNameOnTheWay() {
  QuestBuilder quest;
  quest.Game().Ranger.Text.clear();
  quest.Start(1, u"Начало");
  quest.AddLocation(2, u"Развилка");
  quest.Success(3, u"Победа");
  quest.AddPath(1, 2, u"Идти");
  quest.AddPath(2, 3, u"Назваться", u"<Ranger>");
  OpenAllGates(quest);
  return quest;
}

TEST(Explore, PlaysEveryStateWithThePlayersName) {
  // The wait for "Далее" after the name is a state of its own, two answers
  // from the start; without a name there is nothing to wait for.
  ExploreOptions named;
  named.Name = "Пётр";
  const ExploreReport report = Explore(WithNameOnTheWay(), named);
  EXPECT_EQ(report.States, 4u);
  EXPECT_EQ(Explore(WithNameOnTheWay()).States, 3u);
}

TEST(Explore, FindsWhatCanNeverBeReached) {
  const ExploreReport unreachable = Explore(WithUnreachableLocation());
  EXPECT_TRUE(unreachable.Complete);
  EXPECT_EQ(unreachable.UnreachableLocations, std::vector<int32_t>{3});
  EXPECT_EQ(unreachable.PathsNeverOffered, std::vector<int32_t>{2});
  EXPECT_TRUE(unreachable.PathsNeverOpen.empty());

  const ExploreReport gate = Explore(WithGateThatNeverOpens());
  EXPECT_TRUE(gate.Complete);
  EXPECT_TRUE(gate.UnreachableLocations.empty());
  EXPECT_TRUE(gate.PathsNeverOffered.empty());
  EXPECT_EQ(gate.PathsNeverOpen, std::vector<int32_t>{2});
}

TEST(Explore, FindsTheShortestWinningLineBehindADraw) {
  const ExploreReport report = Explore(WithLuckyLine());
  EXPECT_TRUE(report.Complete);
  ASSERT_TRUE(report.ShortestSuccess);
  EXPECT_EQ(report.ShortestSuccess->Answers.size(), 7u);
  EXPECT_EQ(report.ShortestSuccess->Location, 8);
  // The range picks its one interval, then the six: value 5 of 0 .. 5.
  EXPECT_EQ(report.ShortestSuccess->Draws, (std::vector<int64_t>{0, 5}));
  EXPECT_NEAR(*report.BestSuccessChance, 1.0 / 6, 1e-12);
  EXPECT_EQ(report.Endings.Success, 1u);
  EXPECT_EQ(report.Endings.Failure, 6u); // one for each value of p1
}

TEST(Explore, TellsDeadEndsFromLoopsWithNoWayOut) {
  const ExploreReport dead = Explore(WithDeadEnd());
  ASSERT_EQ(dead.DeadEnds.size(), 1u);
  EXPECT_EQ(dead.DeadEnds[0].Location, 2);
  EXPECT_EQ(dead.DeadEnds[0].Answers, std::vector<std::string>{"1"});
  EXPECT_TRUE(dead.NoWayOut.empty());

  const ExploreReport loop = Explore(WithLoop());
  EXPECT_TRUE(loop.Complete);
  EXPECT_TRUE(loop.DeadEnds.empty());
  EXPECT_EQ(loop.NoWayOutStates, 2u);
  ASSERT_EQ(loop.NoWayOut.size(), 2u);
  EXPECT_EQ(loop.NoWayOut[0].Location, 2);
  EXPECT_EQ(loop.NoWayOut[1].Location, 3);
  EXPECT_EQ(*loop.BestSuccessChance, 1.0);
  EXPECT_EQ(*loop.RandomSuccessChance, 0.5);
}

TEST(Explore, GivesTheBestAndTheRandomChanceToWin) {
  const QuestBuilder quest = WithCoin();
  const ExploreReport report = Explore(quest);
  ASSERT_TRUE(report.Complete);
  EXPECT_NEAR(*report.BestSuccessChance, 0.5, 1e-12);
  EXPECT_NEAR(*report.RandomSuccessChance, 0.125, 1e-12);

  // Random games agree within their sampling error (3 sigma of 20,000).
  SimulationOptions options;
  options.Runs = 20000;
  options.Jobs = 2;
  const SimulationReport games = SimulateQuest(*quest.Reload(), options);
  EXPECT_NEAR(games.Share(games.Successes), *report.RandomSuccessChance, 0.007);
}

TEST(Explore, SamplesADrawOfManyOutcomes) {
  const ExploreReport report = Explore(WithWideDraw());
  EXPECT_TRUE(report.Sampled);
  EXPECT_FALSE(report.Complete);
  EXPECT_EQ(report.Endings.Success, 16u); // the smallest, the largest and 14 between
  EXPECT_FALSE(report.BestSuccessChance);
  EXPECT_FALSE(report.RandomSuccessChance);

  ExploreOptions wide;
  wide.MaxOutcomes = 1000;
  const ExploreReport all = Explore(WithWideDraw(), wide);
  EXPECT_TRUE(all.Complete);
  EXPECT_EQ(all.Endings.Success, 1000u);
}

TEST(Explore, StopsAtTheStateBoundAndSaysWhatIsLeft) {
  ExploreOptions bounded;
  bounded.MaxStates = 3;
  bounded.Jobs = 1;
  const ExploreReport report = Explore(WithLuckyLine(), bounded);
  EXPECT_FALSE(report.Complete);
  EXPECT_EQ(report.StoppedBy, "max-states");
  EXPECT_GT(report.Unexplored, 0u);
  EXPECT_FALSE(report.BestSuccessChance);
  EXPECT_TRUE(report.NoWayOut.empty()); // what is left may still lead to an end
}

// Two counters, each counted up by its own answer: a grid of four million
// states, far more than a small memory bound holds.
QuestBuilder WithTwoCounters() {
  QuestBuilder quest;
  quest.ActivateParameter(1, 0, 2000, 0);
  quest.ActivateParameter(2, 0, 2000, 0);
  quest.Start(1, u"Счёт: [p1], [p2]");
  quest.Success(2, u"Итог");
  Unlimited(quest.AddPath(1, 1, u"Первый")).Deltas[1].Amount = 1;
  Unlimited(quest.AddPath(1, 1, u"Второй")).Deltas[2].Amount = 1;
  quest.AddPath(1, 2, u"Хватит");
  OpenAllGates(quest);
  return quest;
}

TEST(Explore, StopsAtTheMemoryBoundAndSaysWhatIsLeft) {
  ExploreOptions bounded;
  bounded.MaxMemory = 4 << 20;
  const ExploreReport report = Explore(WithTwoCounters(), bounded);
  EXPECT_EQ(report.StoppedBy, "max-memory");
  EXPECT_FALSE(report.Complete);
  EXPECT_GT(report.Unexplored, 0u);
  EXPECT_GT(report.States, 1000u);
  EXPECT_LT(report.States, 1'000'000u);
  // The bound holds for the analyses after the search too, within the
  // states that were being expanded when it was reached.
  EXPECT_LE(report.PeakBytes, bounded.MaxMemory / 4 * 5);
  EXPECT_FALSE(report.BestSuccessChance);
  EXPECT_TRUE(report.NoWayOut.empty());

  // The tool says so, and why.
  const std::string file = WithTwoCounters().Save("counters.qm");
  std::string output;
  std::string errors;
  EXPECT_EQ(RunQuestTool(ROZEZ_BIN_DIR, {"explore", file, "--max-memory", "4M", "--jobs", "2"},
                         output, errors),
            0);
  EXPECT_NE(output.find(": not complete, stopped by max-memory with "), std::string::npos)
      << output;
  EXPECT_EQ(RunQuestTool(ROZEZ_BIN_DIR, {"explore", file, "--max-memory", "4Q"}, output, errors),
            2);
  EXPECT_NE(errors.find("a size such as 4G or 512M is needed"), std::string::npos) << errors;
}

TEST(Explore, ExploresTheDemoCompletely) {
  EnsureMessageTexts();
  auto demo = std::make_shared<Quest>();
  demo->LoadFromFile(std::string(ROZEZ_BIN_DIR) + "/demo.qm");
  ExploreOptions options;
  options.Jobs = 2;
  const ExploreReport report = ExploreQuest(std::make_shared<const CompiledQuest>(demo), options);
  EXPECT_TRUE(report.Complete);
  EXPECT_TRUE(report.UnreachableLocations.empty());
  EXPECT_TRUE(report.DeadEnds.empty());
  EXPECT_TRUE(report.NoWayOut.empty());
  ASSERT_TRUE(report.ShortestSuccess);
  EXPECT_GT(*report.BestSuccessChance, *report.RandomSuccessChance);
  EXPECT_LT(report.CollisionChance, 1e-6);
}

// The last screen of `transcript QUEST --answers A --draws D`, and whether
// every token was taken.
nlohmann::json LastScreen(const std::string& QuestFile, const ReportedLine& Line, bool& AllTaken) {
  std::string answers;
  for (const std::string& answer : Line.Answers) {
    answers += (answers.empty() ? "" : ",") + answer;
  }
  std::string draws;
  for (const int64_t draw : Line.Draws) {
    draws += (draws.empty() ? "" : ",") + std::to_string(draw);
  }
  std::vector<std::string> arguments{"transcript", QuestFile, "--answers", answers};
  if (!draws.empty()) {
    arguments.insert(arguments.end(), {"--draws", draws});
  }
  std::string output;
  EXPECT_EQ(RunQuestTool(ROZEZ_BIN_DIR, arguments, output), 0);
  nlohmann::json last;
  AllTaken = true;
  std::istringstream lines(output);
  for (std::string text; std::getline(lines, text);) {
    const nlohmann::json event = nlohmann::json::parse(text);
    AllTaken = AllTaken && event["ev"] != "ignored";
    if (event["ev"] == "screen") {
      last = event;
    }
  }
  return last;
}

// The test quests whose reports have lines to replay.
std::vector<std::pair<std::string, QuestBuilder (*)()>> QuestsWithLines() {
  return {{"unreachable", WithUnreachableLocation},
          {"lucky", WithLuckyLine},
          {"dead", WithDeadEnd},
          {"loop", WithLoop},
          {"coin", WithCoin},
          {"wide", WithWideDraw}};
}

TEST(Explore, EveryLineReplaysWithTheTranscript) {
  for (const auto& [name, build] : QuestsWithLines()) {
    const QuestBuilder quest = build();
    const ExploreReport report = Explore(quest);
    std::vector<ReportedLine> lines = report.DeadEnds;
    lines.insert(lines.end(), report.NoWayOut.begin(), report.NoWayOut.end());
    if (report.ShortestSuccess) {
      lines.push_back(*report.ShortestSuccess);
    }
    ASSERT_FALSE(lines.empty()) << name;
    const std::string file = quest.Save(name + ".qm");
    for (const ReportedLine& line : lines) {
      bool allTaken = false;
      const nlohmann::json screen = LastScreen(file, line, allTaken);
      EXPECT_TRUE(allTaken) << name;
      EXPECT_EQ(screen["loc"], line.Location) << name;
    }
    if (report.ShortestSuccess) {
      bool allTaken = false;
      const nlohmann::json screen = LastScreen(file, *report.ShortestSuccess, allTaken);
      ASSERT_EQ(screen["answers"].size(), 1u) << name;
      EXPECT_EQ(screen["answers"][0]["text"], "- Конец квеста") << name;
    }
  }
}

// Every test quest is drawn with what the search found in it (as dot text,
// which every build writes); the location no path leads to is greyed.
TEST(Explore, EveryTestQuestIsMappedWithWhatTheSearchFound) {
  auto quests = QuestsWithLines();
  quests.emplace_back("gate", WithGateThatNeverOpens);
  for (const auto& [name, build] : quests) {
    QuestBuilder quest = build();
    const std::string file = quest.Save(name + "-map.qm");
    const std::string dotFile = name + "-map.dot";
    std::string output;
    ASSERT_EQ(RunQuestTool(ROZEZ_BIN_DIR, {"map", file, "-o", dotFile, "--explore"}, output), 0)
        << name << ": " << output;
    std::ifstream in(dotFile, std::ios::binary);
    const std::string dot((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (int32_t slot = 1; slot <= quest.Game().LocationCount; ++slot) {
      EXPECT_NE(dot.find("\"l" + std::to_string(slot) + "\" ["), std::string::npos)
          << name << ", location in slot " << slot;
    }
    if (name == "unreachable") {
      const size_t forgotten = dot.find("\"l3\" [");
      ASSERT_NE(forgotten, std::string::npos);
      EXPECT_NE(dot.substr(forgotten, dot.find('\n', forgotten) - forgotten).find("#eeeeee"),
                std::string::npos);
    }
  }
}

} // namespace
