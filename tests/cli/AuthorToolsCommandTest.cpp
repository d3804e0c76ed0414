// rozez-quest check and simulate as a quest author runs them: exit
// statuses, one line per finding, the JSON forms, refused arguments.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/QuestToolRun.h"
#include "quest/QuestBuilder.h"

namespace {

// Runs rozez-quest from the test's folder, where the built quests are.
int RunQuestTool(const std::vector<std::string>& Arguments, std::string& Output) {
  // The leading :: calls the function declared in cli/QuestToolRun.h. Without it the lookup stops
  // at this two-parameter wrapper, which hides the other name, and the call does not compile.
  return ::RunQuestTool(ROZEZ_BIN_DIR, Arguments, Output);
}

// One answer behind which the engine draws success 2 or failure 3.
QuestBuilder CoinQuest() {
  QuestBuilder quest;
  quest.Start(1, u"Монета.");
  quest.Success(2, u"Орёл.");
  quest.Fail(3, u"Решка.");
  // Paths are numbered in the order they are added: these two are 1 and 2, so the next one a test
  // adds is 3. The reports below are matched against these numbers.
  quest.AddPath(1, 2, u"Подбросить");
  quest.AddPath(1, 3, u"Подбросить");
  return quest;
}

TEST(CheckCommand, ExitStatusSaysWhetherAnythingWasFound) {
  std::string output;
  EXPECT_EQ(RunQuestTool({"check", CoinQuest().Save("coin.qm")}, output), 0);
  EXPECT_EQ(output, "nothing found\n");

  // Location 4 can be entered but has no path out, so exactly one finding is due and the status
  // turns from 0 to 1.
  QuestBuilder faulty = CoinQuest();
  faulty.AddLocation(4, u"Тупик.");
  faulty.AddPath(1, 4, u"В тупик");
  EXPECT_EQ(RunQuestTool({"check", faulty.Save("faulty.qm")}, output), 1);
  EXPECT_EQ(output, "location 4: no path leads out and it is neither a success nor a failure "
                    "location: a game that gets here is stuck\n");

  // The form of the report does not change the status: the same finding gives 1 with --json too.
  EXPECT_EQ(RunQuestTool({"check", faulty.Save("faulty.qm"), "--json"}, output), 1);
  const nlohmann::json report = nlohmann::json::parse(output);
  ASSERT_EQ(report["findings"].size(), 1u);
  EXPECT_EQ(report["findings"][0]["kind"], "dead_end");
  EXPECT_EQ(report["findings"][0]["subject"], "location");
  EXPECT_EQ(report["findings"][0]["number"], 4);
}

// Status 2 means the check did not run, for a missing file, a missing argument or an unknown
// option, and so stays distinct from 1, which means findings.
TEST(CheckCommand, RefusesWhatItCannotCheck) {
  std::string output;
  EXPECT_EQ(RunQuestTool({"check", "/nonexistent/quest.qm"}, output), 2);
  EXPECT_EQ(RunQuestTool({"check"}, output), 2);
  EXPECT_EQ(RunQuestTool({"check", "a.qm", "--verbose"}, output), 2);
}

TEST(SimulateCommand, JsonReportDoesNotDependOnTheThreads) {
  const std::string quest = CoinQuest().Save("coin.qm");
  std::string one;
  std::string four;
  ASSERT_EQ(RunQuestTool(
                {"simulate", quest, "--runs", "2000", "--seed", "5", "--jobs", "1", "--json"}, one),
            0);
  ASSERT_EQ(
      RunQuestTool({"simulate", quest, "--runs", "2000", "--seed", "5", "--jobs", "4", "--json"},
                   four),
      0);
  nlohmann::json a = nlohmann::json::parse(one);
  nlohmann::json b = nlohmann::json::parse(four);
  // Each game is a single toss that ends in success or failure, so the two counts must add up to
  // all 2000 runs.
  EXPECT_EQ(a["successes"].get<int>() + a["failures"].get<int>(), 2000);
  // For a fair draw the share of successes has a standard deviation of about sqrt(0.25 / 2000) =
  // 0.011. The margin of 0.05, or 900 to 1100 successes, is over four times that.
  EXPECT_NEAR(a["successes"].get<double>() / 2000, 0.5, 0.05);
  EXPECT_EQ(b["jobs"], 4);
  // The number of jobs is echoed in the report and rightly differs, so it is taken out before all
  // the rest is compared.
  a.erase("jobs");
  b.erase("jobs");
  EXPECT_EQ(a, b);
}

TEST(SimulateCommand, TextReportListsEndingsAndPlacesNeverReached) {
  QuestBuilder quest = CoinQuest();
  quest.AddLocation(4, u"Остров.");
  // The island has a way out but no way in, so location 4 and path 3 are what the report must list
  // as never reached and never taken.
  quest.AddPath(4, 2, u"С острова");
  std::string output;
  ASSERT_EQ(RunQuestTool({"simulate", quest.Save("island.qm"), "--runs", "100"}, output), 0);
  EXPECT_NE(output.find("Games: 100 (seed 0"), std::string::npos) << output;
  EXPECT_NE(output.find("at location 3"), std::string::npos) << output;
  EXPECT_NE(output.find("Locations never reached (1): 4\n"), std::string::npos) << output;
  EXPECT_NE(output.find("Paths never taken (1): 3\n"), std::string::npos) << output;
}

// A quest built from JSON may leave its paths unnumbered; both reports then
// name them by their slots.
TEST(AuthorTools, PathsWithoutANumberAreNamedByTheirSlot) {
  QuestBuilder quest = CoinQuest();
  quest.AddLocation(4, u"Остров.");
  quest.AddPath(4, 2, u"С острова");
  // Slots count from 1, and with the number set to 0 only the slot is left to tell one path from
  // another.
  for (int32_t slot = 1; slot <= 3; ++slot) {
    quest.Game().Paths[slot]->Number = 0;
  }
  const std::string file = quest.Save("unnumbered.qm");
  std::string output;
  ASSERT_EQ(RunQuestTool({"simulate", file, "--runs", "50"}, output), 0);
  EXPECT_NE(output.find("  path in slot 1: taken "), std::string::npos) << output;
  EXPECT_NE(output.find("Paths never taken (1): slot 3\n"), std::string::npos) << output;

  // AddPath returns the new path by reference, so its number is cleared before saving. It takes
  // slot 4 and leads to location 9, which the quest does not have.
  quest.AddPath(1, 9, u"Никуда").Number = 0;
  ASSERT_EQ(RunQuestTool({"check", quest.Save("unnumbered.qm")}, output), 1);
  // The newline in front ties the match to the start of a line, so the report must have at least
  // one line before this finding.
  EXPECT_NE(output.find("\npath in slot 4: leads to location 9"), std::string::npos) << output;
}

TEST(SimulateCommand, RefusesBadArguments) {
  const std::string quest = CoinQuest().Save("coin.qm");
  std::string output;
  // In turn: no --runs at all, zero runs, a word for a number, negative jobs, and --seed without
  // its value.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"simulate", quest},
           {"simulate", quest, "--runs", "0"},
           {"simulate", quest, "--runs", "ten"},
           {"simulate", quest, "--runs", "5", "--jobs", "-1"},
           {"simulate", quest, "--runs", "5", "--seed"},
       }) {
    EXPECT_EQ(RunQuestTool(args, output), 2) << args.back();
  }
  // Here the arguments are good and the quest is at fault, having no start location, so the status
  // is 1 and not 2.
  QuestBuilder noStart = CoinQuest();
  noStart.Game().Locations[1]->IsStart = 0;
  EXPECT_EQ(RunQuestTool({"simulate", noStart.Save("nostart.qm"), "--runs", "5"}, output), 1);
}

} // namespace
