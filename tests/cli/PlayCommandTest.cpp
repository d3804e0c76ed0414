// rozez-quest play driven through a pipe, as a player at a terminal would.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "TestSystem.h"

namespace {

struct RunResult {
  int Status = -1;
  std::string Output;
};

std::string ReadAndRemove(const std::filesystem::path& File) {
  std::ifstream in(File, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  in.close();
  std::filesystem::remove(File);
  return text.str();
}

// Runs "rozez-quest play" with these arguments in a folder of its own (the
// player writes "path.cfg" there), with Input on its standard input and its
// standard error joining the output. Autosaves go to DataFolder, by default
// one inside the run's folder, so no run sees another's game.
RunResult Play(const std::vector<std::string>& Arguments, const std::string& Input,
               std::filesystem::path DataFolder = {}) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                       ("rozez-play-" + std::to_string(TestSystem::ProcessId()));
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "input.txt", std::ios::binary) << Input;
  TestSystem::ProgramRun start;
  start.Folder = folder.string();
  start.Program = ROZEZ_BIN_DIR "/rozez-quest";
  start.Arguments = {"play"};
  start.Arguments.insert(start.Arguments.end(), Arguments.begin(), Arguments.end());
  start.InputFile = (folder / "input.txt").string();
  start.OutputFile = (folder / "output.txt").string();
  start.ErrorsToOutput = true;
  start.Environment = {{TestSystem::DataFolderVariable,
                        (DataFolder.empty() ? folder / "data" : DataFolder).string()}};
  RunResult run;
  run.Status = TestSystem::Run(start);
  run.Output = ReadAndRemove(folder / "output.txt");
  std::filesystem::remove_all(folder);
  return run;
}

const std::vector<std::string> Demo = {ROZEZ_BIN_DIR "/demo.qm", "--seed", "1", "--name", "Лена"};

std::vector<std::string> DemoWith(std::initializer_list<std::string> More) {
  std::vector<std::string> arguments = Demo;
  arguments.insert(arguments.end(), More);
  return arguments;
}

// Each choice is followed by blank lines: they answer the "Далее" waits of
// the turn, and the prompt that follows ignores the rest.
std::string Moves(std::initializer_list<int> choices) {
  std::string input;
  for (int choice : choices) {
    input += std::to_string(choice) + "\n\n\n\n\n\n";
  }
  return input;
}

TEST(PlayCommand, WinsTheDemoQuestThroughAPipe) {
  // Shop: oil; the widow's woodshed for the key; the long way round; the
  // door, the stairs, the lamp.
  const RunResult run = Play(Demo, Moves({2, 1, 3, 1, 2, 1, 1, 1, 3, 1, 2, 1, 1, 1, 1}));
  EXPECT_EQ(run.Status, 0);
  EXPECT_NE(run.Output.find("Лена, только вы можете зажечь огонь"), std::string::npos);
  EXPECT_NE(run.Output.find("До подхода шхуны: 8 ч."), std::string::npos);
  EXPECT_NE(run.Output.find("1. Далее"), std::string::npos);
  EXPECT_NE(run.Output.find("Купить бидон масла (3 монеты) (недоступно)"), std::string::npos);
  EXPECT_NE(run.Output.find("Вы успешно прошли квест."), std::string::npos);
  EXPECT_NE(run.Output.find("Квест длился дней: 1"), std::string::npos);
  EXPECT_EQ(run.Output.find("\x1b["), std::string::npos); // no colours into a pipe
}

// On a terminal the substituted values are blue; "script" gives the
// command a terminal of its own.
TEST(PlayCommand, BlueValuesAreColouredOnATerminal) {
  if (TestSystem::OnWindows) {
    GTEST_SKIP() << "\"script\", which gives the command a terminal, is a POSIX program";
  }
  if (std::system("command -v script >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "no \"script\" to give the command a terminal";
  }
  std::vector<std::string> arguments = {"play"};
  arguments.insert(arguments.end(), Demo.begin(), Demo.end());
  const std::string command = TestSystem::ShellCommand(
      TestSystem::BuiltProgramWords(ROZEZ_BIN_DIR "/rozez-quest", arguments));
  const std::filesystem::path folder = TestSystem::MakeScratchFolder("rozez-terminal-");
  TestSystem::ProgramRun start;
  start.Folder = folder.string();
  start.Program = "script";
  start.HostProgram = true;
  start.Arguments = {"-qec", command, "/dev/null"};
  start.OutputFile = (folder / "output.txt").string();
  start.Environment = {{"TERM", "xterm"},
                       {TestSystem::DataFolderVariable, (folder / "data").string()}};
  RunResult run;
  run.Status = TestSystem::Run(start);
  run.Output = ReadAndRemove(start.OutputFile);
  std::filesystem::remove_all(folder);
  EXPECT_EQ(run.Status, 0);
  EXPECT_NE(run.Output.find("\x1b[34mЛена\x1b[0m"), std::string::npos);
}

TEST(PlayCommand, GameOverOffersAnotherGame) {
  // Shop, back, straight down the rocks (seed 1 draws the fall), the closing
  // answer, and at once another game.
  const RunResult run = Play(Demo, Moves({2, 3, 3, 1, 1}) + "1\nн\n");
  EXPECT_EQ(run.Status, 0);
  const size_t over = run.Output.find("Квест провален.");
  ASSERT_NE(over, std::string::npos);
  EXPECT_NE(run.Output.find("Лена, только вы можете", over), std::string::npos);
}

TEST(PlayCommand, ARestartDuringAGameIsAskedFirst) {
  // Into the shop, then "н": refused with "н", then confirmed with "д".
  const RunResult run = Play(Demo, Moves({2}) + "н\nн\nн\nд\n");
  EXPECT_EQ(run.Status, 0);
  const size_t first = run.Output.find("Начать заново? Текущая игра будет потеряна.");
  ASSERT_NE(first, std::string::npos);
  const size_t second = run.Output.find("Начать заново?", first + 1);
  ASSERT_NE(second, std::string::npos);
  // Refused, nothing starts; the description comes only after "д".
  const size_t description = run.Output.find("Лена, только вы можете", first);
  ASSERT_NE(description, std::string::npos);
  EXPECT_GT(description, second);
}

TEST(PlayCommand, EndOfInputDuringAWaitEndsCleanly) {
  const RunResult run = Play(Demo, "2\n1\n");
  EXPECT_EQ(run.Status, 0);
  EXPECT_NE(run.Output.find("Старьёвщик наливает вам полный бидон."), std::string::npos);
  EXPECT_EQ(run.Output.find("Вы успешно прошли квест."), std::string::npos);
}

size_t Count(const std::string& Text, const std::string& Part) {
  size_t count = 0;
  for (size_t at = Text.find(Part); at != std::string::npos; at = Text.find(Part, at + 1)) {
    ++count;
  }
  return count;
}

// Each is refused in one line, and the screen is not printed again.
TEST(PlayCommand, AnswersThatAreNotOfferedAreRefusedInOneLine) {
  const RunResult run = Play(Demo, "9\nабв\n0\n");
  EXPECT_EQ(run.Status, 0);
  EXPECT_EQ(Count(run.Output, "Ответа 9 на экране нет: выберите от 1 до 3.\n"), 1u) << run.Output;
  EXPECT_EQ(Count(run.Output, "Ответа 0 на экране нет"), 1u);
  EXPECT_EQ(Count(run.Output, "Не понятно: «абв»."), 1u);
  EXPECT_EQ(Count(run.Output, "1. "), 1u) << "the answers are listed once";
}

TEST(PlayCommand, QuestThatDoesNotLoadIsReportedWithStatusOne) {
  const RunResult run = Play({"/nonexistent/quest.qm"}, "");
  EXPECT_EQ(run.Status, 1);
  EXPECT_NE(run.Output.find("/nonexistent/quest.qm"), std::string::npos);
}

TEST(PlayCommand, BadCommandLineGivesTwo) {
  EXPECT_EQ(Play({}, "").Status, 2);
  EXPECT_EQ(Play(DemoWith({"--seed", "x"}), "").Status, 2);
  // A seed too large for 64 bits is refused, not taken as the largest one.
  EXPECT_EQ(Play(DemoWith({"--seed", "99999999999999999999999"}), "").Status, 2);
  EXPECT_EQ(Play(DemoWith({"--colour"}), "").Status, 2);
}

} // namespace

TEST(PlayCommand, AnUnfinishedGameIsOfferedAgainNextTime) {
  const std::filesystem::path data = std::filesystem::temp_directory_path() /
                                     ("rozez-play-data-" + std::to_string(TestSystem::ProcessId()));
  std::filesystem::remove_all(data);
  Play(Demo, Moves({1}), data);
  const std::string tavern = "В таверне «Кривой якорь»";
  const std::string description = "Шторм идёт на Серый мыс";

  const RunResult resumed = Play(Demo, "д\n", data);
  EXPECT_NE(resumed.Output.find("Эта игра не закончена. Продолжить её?"), std::string::npos);
  EXPECT_NE(resumed.Output.find(tavern), std::string::npos);
  EXPECT_EQ(resumed.Output.find(description), std::string::npos);

  // Only a yes or a no answers the question ("1" is neither): "нет" starts
  // a new game, which asks for the name.
  const RunResult fresh = Play({ROZEZ_BIN_DIR "/demo.qm", "--seed", "1"}, "1\nНЕТ\nВера\n", data);
  EXPECT_EQ(Count(fresh.Output, "Эта игра не закончена. Продолжить её?"), 1u);
  EXPECT_EQ(Count(fresh.Output, "Ответьте «д» (да) или «н» (нет)."), 1u);
  EXPECT_NE(fresh.Output.find("Введите ваше имя: "), std::string::npos);
  EXPECT_NE(fresh.Output.find("Вера, только вы можете"), std::string::npos);
  EXPECT_EQ(fresh.Output.find(tavern), std::string::npos);

  // The given-up game is kept until the new game's first answer.
  const RunResult again = Play(Demo, "Y\n", data);
  EXPECT_NE(again.Output.find(tavern), std::string::npos);
  std::filesystem::remove_all(data);
}

TEST(PlayCommand, TheReadingViewPrintsWhatIsNewWithTheAnswerBeforeIt) {
  const RunResult designed = Play(Demo, Moves({2}));
  const RunResult reading = Play(DemoWith({"--reading"}), Moves({2}));
  EXPECT_EQ(designed.Output.find("> Заглянуть в лавку"), std::string::npos);
  const size_t answer = reading.Output.find("> Заглянуть в лавку");
  ASSERT_NE(answer, std::string::npos) << reading.Output;
  // Each text once, the answer that led to it just before it.
  EXPECT_EQ(Count(reading.Output, "Ветер рвёт с залива"), 1u);
  EXPECT_EQ(reading.Output.find("\n\nВ лавке старьёвщика пахнет"),
            answer + std::string("> Заглянуть в лавку старьёвщика").size());
  EXPECT_EQ(Play(DemoWith({"--reading", "x"}), "").Status, 2);
}
