// rozez-adored started from a terminal: help and the version without a
// display, and a bad command line refused before any window opens.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace {

struct ProgramRun {
  int Status = -1;
  std::string Output; // standard output and error together
};

ProgramRun RunPlayerProgram(const std::string& Environment, const std::string& Arguments) {
  const std::string command =
      Environment + " '" ROZEZ_BIN_DIR "/rozez-adored' " + Arguments + " 2>&1 < /dev/null";
  ProgramRun run;
  FILE* pipe = popen(command.c_str(), "r");
  char buffer[4096];
  size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
    run.Output.append(buffer, got);
  }
  const int status = pclose(pipe);
  run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// No display at all, as over a plain ssh session.
const std::string NoDisplay = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM";

TEST(PlayerCommandLine, HelpAndVersionNeedNoDisplay) {
  const ProgramRun help = RunPlayerProgram(NoDisplay, "--help");
  EXPECT_EQ(help.Status, 0);
  EXPECT_THAT(help.Output, ::testing::HasSubstr("Usage: rozez-adored [OPTIONS] [QUEST]"));
  const ProgramRun version = RunPlayerProgram(NoDisplay, "--version");
  EXPECT_EQ(version.Status, 0);
  EXPECT_THAT(version.Output, ::testing::StartsWith("rozez-adored " ROZEZ_VERSION));
}

// Read before any display is opened: refused alike with and without one,
// Qt's own options passed over; nothing else is printed (no word about a
// runtime folder the session lacks).
TEST(PlayerCommandLine, BadArgumentsAreRefusedWithStatusTwo) {
  for (const std::string& environment :
       {std::string("env -u XDG_RUNTIME_DIR QT_QPA_PLATFORM=offscreen"), NoDisplay}) {
    for (const std::string arguments :
         {"--bogus", "a.qm b.qm", "-platform offscreen --bogus", "-style=fusion a.qm b.qm"}) {
      const ProgramRun run = RunPlayerProgram(environment, arguments);
      EXPECT_EQ(run.Status, 2) << environment << " " << arguments;
      EXPECT_THAT(run.Output, ::testing::StartsWith("rozez-adored: ")) << arguments;
      EXPECT_THAT(run.Output, ::testing::EndsWith("\nRun 'rozez-adored --help' for usage.\n"));
      EXPECT_EQ(std::count(run.Output.begin(), run.Output.end(), '\n'), 2) << run.Output;
    }
  }
}

} // namespace
