// rozez-quest transcript, run as authors run it: the three worked examples
// replayed line by line, and the command line's own rules.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "TestSystem.h"

#include <nlohmann/json.hpp>

#include "cli/QuestToolRun.h"
#include "quest/QuestBuilder.h"

namespace {

namespace fs = std::filesystem;

// Starts the built tool's transcript command in a folder of this process and checks its exit
// status and its output, one JSON object per line. Transcript gathers both into a RunResult;
// Events cuts the lines to short strings where the order of events matters, while other tests
// compare or parse the raw lines. A quest has to be in RunFolder before the run, since the tool is
// started there and gets a bare file name. The tests of one process share that folder, so a file
// left by one is there for the next.
struct RunResult {
  int Status = -1;
  std::vector<std::string> Lines;
};

// A folder of this process for the runs: the quest is named by its bare
// file name there, and "path.cfg" is written there.
fs::path RunFolder() {
  // The process id keeps test programs running side by side apart; within one process each call
  // gives the same folder.
  const fs::path folder =
      fs::temp_directory_path() / ("rozez-transcript-" + std::to_string(TestSystem::ProcessId()));
  fs::create_directories(folder);
  TestSystem::RemoveAtExit(folder);
  return folder;
}

RunResult Transcript(const std::vector<std::string>& args) {
  std::vector<std::string> arguments = args;
  // The subcommand goes in front, so callers pass only what follows it, and empty args run a bare
  // "transcript".
  arguments.insert(arguments.begin(), "transcript");
  RunResult run;
  std::string output;
  // This overload drops standard error, so Lines hold standard output alone.
  run.Status = RunQuestTool(RunFolder().string(), arguments, output);
  std::istringstream in(output);
  for (std::string line; std::getline(in, line);) {
    run.Lines.push_back(line);
  }
  return run;
}

// Each line as its event and what tells it apart: "screen:" and "msg:" with
// the text, "ignored:" with the token.
std::vector<std::string> Events(const RunResult& Run) {
  std::vector<std::string> events;
  for (const std::string& line : Run.Lines) {
    // A line that is not JSON throws here and fails the test. The object is const, so "ev" has to
    // be present: operator[] adds no missing key.
    const auto object = nlohmann::json::parse(line);
    std::string event = object["ev"];
    if (event == "screen" || event == "msg") {
      event += ":" + object["text"].get<std::string>();
    } else if (event == "ignored") {
      event += ":" + object["token"].get<std::string>();
    }
    // {"ev":"ignored","token":"9"} becomes "ignored:9"; an event of another kind, such as "end",
    // stays its bare name.
    events.push_back(event);
  }
  return events;
}

std::vector<std::string> ReadLines(const fs::path& file) {
  // A file that cannot be opened gives no lines, which the size check in the caller then reports.
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    lines.push_back(line);
  }
  return lines;
}

} // namespace

class TranscriptExample : public ::testing::TestWithParam<int> {};

TEST_P(TranscriptExample, ReplaysTheExpectedTranscript) {
  const fs::path data = fs::path(ROZEZ_SOURCE_DIR) / "tests" / "data";
  const std::string stem = "example" + std::to_string(GetParam());
  fs::copy_file(data / (stem + ".qm"), RunFolder() / (stem + ".qm"),
                fs::copy_options::overwrite_existing);
  std::ifstream scriptFile(data / (stem + ".json"));
  const nlohmann::json script = nlohmann::json::parse(scriptFile);
  std::string tokens;
  for (const auto& token : script["tokens"]) {
    // Tokens "1" and "back" are joined as "1,back", the form --answers takes.
    tokens += (tokens.empty() ? "" : ",") + token.get<std::string>();
  }
  const RunResult run =
      Transcript({stem + ".qm", "--seed", std::to_string(script["seed"].get<int64_t>()), "--name",
                  script["name"].get<std::string>(), "--answers", tokens});
  const std::vector<std::string> expected = ReadLines(data / (stem + ".jsonl"));
  EXPECT_EQ(run.Status, 0);
  // Equal sizes are required first, as the loop indexes both lists by the expected count.
  ASSERT_EQ(run.Lines.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    ASSERT_EQ(run.Lines[i], expected[i]) << "line " << i + 1;
  }
}

INSTANTIATE_TEST_SUITE_P(Examples, TranscriptExample, ::testing::Values(1, 2, 3));

TEST(TranscriptCommand, BadCommandLinesExitWithTwo) {
  // No quest, a seed that is no number, a seed without its value, an unknown option, two quests. A
  // quest that is merely missing ends with 0, so 2 comes from the arguments themselves.
  for (const std::vector<std::string>& args : {std::vector<std::string>{},
                                               {"a.qm", "--seed", "x"},
                                               {"a.qm", "--seed"},
                                               {"a.qm", "--colour", "1"},
                                               {"a.qm", "b.qm"}}) {
    const RunResult run = Transcript(args);
    EXPECT_EQ(run.Status, 2) << ::testing::PrintToString(args);
    EXPECT_TRUE(run.Lines.empty());
  }
}

TEST(TranscriptCommand, MissingQuestIsAMessageAndTheRunGoesOn) {
  const RunResult run = Transcript({"no-such-quest.qm", "--answers", "1,start"});
  EXPECT_EQ(run.Status, 0);
  // The message, the screen, one line for each of the two tokens, and the end: without a quest
  // even "start" is ignored.
  ASSERT_EQ(run.Lines.size(), 5u);
  const auto first = nlohmann::json::parse(run.Lines[0]);
  EXPECT_EQ(first["ev"], "msg");
  EXPECT_THAT(first["text"].get<std::string>(), ::testing::HasSubstr("no-such-quest.qm"));
  const auto screen = nlohmann::json::parse(run.Lines[1]);
  EXPECT_EQ(screen["ev"], "screen");
  EXPECT_EQ(screen["text"], "Сначала загрузите квест.");
  EXPECT_EQ(screen["caption"], "Rozez Adored");
  EXPECT_EQ(run.Lines[2], R"({"ev":"ignored","token":"1"})");
  EXPECT_EQ(run.Lines[3], R"({"ev":"ignored","token":"start"})");
  EXPECT_EQ(run.Lines[4], R"({"ev":"end"})");
}

TEST(TranscriptCommand, WaitsTokensAndTheEnd) {
  QuestBuilder q;
  q.Game().QuestDescription.Text = u"Описание";
  q.Start(1, u"Старт");
  q.Success(2, u"Финиш");
  q.AddPath(1, 2, u"Вперёд", u"Шаг");
  SaveQuestToFile(q.Game(), (RunFolder() / "small.qm").string());
  // After the two ignored tokens the first 1 takes the path, the second ends the wait and brings
  // "Финиш", the third brings the closing screen, and the fourth finds nothing to answer.
  const RunResult run = Transcript({"small.qm", "--seed", "3", "--answers", "9,x,1,1,1,1"});
  const std::vector<std::string> events = Events(run);
  // The click on "Вперёд" shows its result text and waits; the click that
  // ends the wait gives no screen of its own.
  EXPECT_THAT(events, ::testing::ElementsAre(
                          "msg:Описание", "screen:Старт", "ignored:9", "ignored:x", "screen:Шаг",
                          "screen:Финиш",
                          "screen:Вы успешно прошли квест. Если очень понравилось, можете сыграть "
                          "снова.\r\nКвест длился дней: 0",
                          "ignored:1", "end"));
  EXPECT_EQ(run.Status, 0);
}

TEST(TranscriptCommand, StartUpFailureIsOneApplicationErrorWithStatusOne) {
  const fs::path texts = RunFolder() / "messages_cfg.txt";
  {
    // The inner block closes the file, so its text is on disk before the tool starts.
    std::ofstream file(texts);
    file << "RDate=x\n";
  }
  const RunResult run = Transcript({"any.qm"});
  // Removed ahead of the checks: a failed ASSERT leaves the test at once, and the file would then
  // break the start of later runs in the shared folder.
  fs::remove(texts);
  EXPECT_EQ(run.Status, 1);
  ASSERT_EQ(run.Lines.size(), 1u);
  const auto object = nlohmann::json::parse(run.Lines[0]);
  EXPECT_EQ(object["title"], "Application Error");
  EXPECT_THAT(object["text"].get<std::string>(),
              ::testing::StartsWith("TBlockParVx.Block_Get. name="));
}

TEST(TranscriptCommand, BackReturnsToTheScreenBeforeTheLastAnswer) {
  QuestBuilder q;
  q.Game().QuestDescription.Text = u"Описание";
  q.Start(1, u"Старт");
  q.AddLocation(2, u"Середина");
  q.Success(3, u"Финиш");
  q.AddPath(1, 2, u"Вперёд", u"Шаг");
  // No result text here, so this answer leads straight to "Финиш" without a wait.
  q.AddPath(2, 3, u"Дальше");
  SaveQuestToFile(q.Game(), (RunFolder() / "back.qm").string());
  // back with nothing to undo; an answer with its wait, back; an answer,
  // back during its wait; the game to its end, back.
  const RunResult run =
      Transcript({"back.qm", "--seed", "5", "--answers", "back,1,1,back,1,back,1,1,1,1,back"});
  const std::vector<std::string> events = Events(run);
  const std::string done = "screen:Вы успешно прошли квест. Если очень понравилось, можете "
                           "сыграть снова.\r\nКвест длился дней: 0";
  // Eleven tokens give one event each, between the two opening events and "end": fourteen in all,
  // which makes the indices below valid. The last back goes from the closing screen past "Финиш"
  // to "Середина", where the last answer was given.
  ASSERT_THAT(events,
              ::testing::ElementsAre("msg:Описание", "screen:Старт", "ignored:back", "screen:Шаг",
                                     "screen:Середина", "screen:Старт", "screen:Шаг",
                                     "screen:Старт", "screen:Шаг", "screen:Середина",
                                     "screen:Финиш", done, "screen:Середина", "end"));
  // Each step back shows the very screen it returns to.
  EXPECT_EQ(run.Lines[5], run.Lines[1]);
  EXPECT_EQ(run.Lines[7], run.Lines[1]);
  // Whole lines are compared, so every field of the screen has to return, not just its text.
  EXPECT_EQ(run.Lines[12], run.Lines[9]);
}
