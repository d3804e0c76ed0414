// rozez-quest play driven through a pipe, as a player at a terminal would.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct TRun {
  int Status = -1;
  std::string Output;
};

// Runs Program in a folder of its own (the player writes "path.cfg" there)
// with Input on its standard input.
TRun RunInFolder(const std::string& Program, const std::string& Input) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("rozez-play-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const std::filesystem::path input = folder / "input.txt";
  std::ofstream(input, std::ios::binary) << Input;
  // Autosaves go to the run's folder too, so no run sees another's game.
  const std::string command = "cd '" + folder.string() + "' && XDG_DATA_HOME='" +
                              (folder / "data").string() + "' " + Program + " < '" +
                              input.string() + "' 2>&1";
  TRun run;
  FILE* pipe = popen(command.c_str(), "r");
  char buffer[4096];
  size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
    run.Output.append(buffer, got);
  }
  const int status = pclose(pipe);
  run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::filesystem::remove_all(folder);
  return run;
}

const std::string PlayCommandLine = "'" ROZEZ_BIN_DIR "/rozez-quest' play ";

TRun Play(const std::string& Arguments, const std::string& Input) {
  return RunInFolder(PlayCommandLine + Arguments, Input);
}

const std::string Demo = "'" ROZEZ_BIN_DIR "/demo.qm' --seed 1 --name Лена";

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
  const TRun run = Play(Demo, Moves({2, 1, 3, 1, 2, 1, 1, 1, 3, 1, 2, 1, 1, 1, 1}));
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
  if (std::system("command -v script >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "no \"script\" to give the command a terminal";
  }
  const TRun run =
      RunInFolder("TERM=xterm script -qec \"" + PlayCommandLine + Demo + "\" /dev/null", "");
  EXPECT_EQ(run.Status, 0);
  EXPECT_NE(run.Output.find("\x1b[34mЛена\x1b[0m"), std::string::npos);
}

TEST(PlayCommand, GameOverOffersAnotherGame) {
  // Shop, back, straight down the rocks (seed 1 draws the fall), the closing
  // answer, and at once another game.
  const TRun run = Play(Demo, Moves({2, 3, 3, 1, 1}) + "1\nн\n");
  EXPECT_EQ(run.Status, 0);
  const size_t over = run.Output.find("Квест провален.");
  ASSERT_NE(over, std::string::npos);
  EXPECT_NE(run.Output.find("Лена, только вы можете", over), std::string::npos);
}

TEST(PlayCommand, ARestartDuringAGameIsAskedFirst) {
  // Into the shop, then "н": refused with "н", then confirmed with "д".
  const TRun run = Play(Demo, Moves({2}) + "н\nн\nн\nд\n");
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
  const TRun run = Play(Demo, "2\n1\n");
  EXPECT_EQ(run.Status, 0);
  EXPECT_NE(run.Output.find("Старьёвщик наливает вам полный бидон."), std::string::npos);
  EXPECT_EQ(run.Output.find("Вы успешно прошли квест."), std::string::npos);
}

TEST(PlayCommand, AnswersThatAreNotOfferedAreRefused) {
  const TRun run = Play(Demo, "9\nабв\n");
  EXPECT_EQ(run.Status, 0);
  EXPECT_NE(run.Output.find("Такого ответа нет."), std::string::npos);
}

TEST(PlayCommand, QuestThatDoesNotLoadIsReportedWithStatusOne) {
  const TRun run = Play("/nonexistent/quest.qm", "");
  EXPECT_EQ(run.Status, 1);
  EXPECT_NE(run.Output.find("/nonexistent/quest.qm"), std::string::npos);
}

TEST(PlayCommand, BadCommandLineGivesTwo) {
  EXPECT_EQ(Play("", "").Status, 2);
  EXPECT_EQ(Play(Demo + " --seed x", "").Status, 2);
  // A seed too large for 64 bits is refused, not taken as the largest one.
  EXPECT_EQ(Play(Demo + " --seed 99999999999999999999999", "").Status, 2);
  EXPECT_EQ(Play(Demo + " --colour", "").Status, 2);
}

} // namespace

TEST(PlayCommand, AnUnfinishedGameIsOfferedAgainNextTime) {
  const std::filesystem::path data =
      std::filesystem::temp_directory_path() / ("rozez-play-data-" + std::to_string(getpid()));
  std::filesystem::remove_all(data);
  const std::string program = "XDG_DATA_HOME='" + data.string() + "' " + PlayCommandLine + Demo;
  RunInFolder(program, Moves({1}));
  const std::string tavern = "В таверне «Кривой якорь»";
  const std::string description = "Шторм идёт на Серый мыс";

  const TRun resumed = RunInFolder(program, "д\n");
  EXPECT_NE(resumed.Output.find("Эта игра не закончена. Продолжить её?"), std::string::npos);
  EXPECT_NE(resumed.Output.find(tavern), std::string::npos);
  EXPECT_EQ(resumed.Output.find(description), std::string::npos);

  const TRun fresh = RunInFolder(program, "н\n");
  EXPECT_NE(fresh.Output.find(description), std::string::npos);
  EXPECT_EQ(fresh.Output.find(tavern), std::string::npos);
  std::filesystem::remove_all(data);
}
