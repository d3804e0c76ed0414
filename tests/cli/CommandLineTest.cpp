// What every rozez-quest command shares: help on request, the version, and
// one form of error for any bad command line.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/QuestToolRun.h"

namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

struct ToolRun {
  // No test expects -1, so it cannot pass for a real exit status.
  int Status = -1;
  std::string Output;
  std::string Errors;
};

// Keeps standard output and standard error apart, so that a test can tell which of the two a text
// went to.
ToolRun Tool(const std::vector<std::string>& Arguments) {
  ToolRun run;
  run.Status = RunQuestTool(ROZEZ_BIN_DIR, Arguments, run.Output, run.Errors);
  return run;
}

// Kept by hand and used by both help tests: a new command is covered only once it is added here.
const std::vector<std::string> Commands = {"build", "check",    "dump",      "eval",
                                           "play",  "simulate", "transcript"};

TEST(QuestToolCommandLine, HelpListsEveryCommand) {
  const ToolRun help = Tool({"--help"});
  EXPECT_EQ(help.Status, 0);
  for (const std::string& command : Commands) {
    // The spaces around the name match it as a whole word in an indented list, not as part of a
    // longer word or of a sentence.
    EXPECT_THAT(help.Output, HasSubstr("  " + command + " ")) << command;
  }
  // Without a command the same list goes to standard error, as an error.
  const ToolRun bare = Tool({});
  EXPECT_EQ(bare.Status, 2);
  EXPECT_THAT(bare.Errors, HasSubstr("  transcript "));
}

TEST(QuestToolCommandLine, EachCommandExplainsItselfBothWays) {
  for (const std::string& command : Commands) {
    const ToolRun asked = Tool({command, "--help"});
    EXPECT_EQ(asked.Status, 0) << command;
    EXPECT_THAT(asked.Output, HasSubstr("Usage: rozez-quest " + command + " [OPTIONS]")) << command;
    // "help check" and "check --help" must print the same text to the letter.
    const ToolRun helped = Tool({"help", command});
    EXPECT_EQ(helped.Status, 0) << command;
    EXPECT_EQ(helped.Output, asked.Output) << command;
  }
  EXPECT_THAT(Tool({"simulate", "--help"}).Output, HasSubstr("--max-steps"));
  // Asking for help on an unknown command is itself an error.
  EXPECT_EQ(Tool({"help", "frobnicate"}).Status, 2);
}

TEST(QuestToolCommandLine, VersionIsPrinted) {
  const ToolRun run = Tool({"--version"});
  EXPECT_EQ(run.Status, 0);
  // The two literals are joined at compile time, so ROZEZ_VERSION has to be defined as a quoted
  // string.
  EXPECT_THAT(run.Output, StartsWith("rozez-quest " ROZEZ_VERSION));
}

// Whatever is wrong, and in whichever command: status 2, nothing on
// standard output, the command and the fault named, and where help is.
TEST(QuestToolCommandLine, EveryBadOptionGetsTheSameError) {
  struct Case {
    std::vector<std::string> Arguments;
    // The start of the expected error text. Where it ends in a colon and a space, only the
    // command, and the option if named, are fixed, and the wording after it is left open.
    std::string Fault;
  };
  const std::vector<Case> cases = {
      {{"frobnicate"}, "rozez-quest: unknown command 'frobnicate'"},
      {{"--frobnicate"}, "rozez-quest: unknown option '--frobnicate'"},
      {{"check", "a.qm", "--verbose"}, "rozez-quest check: "},
      {{"dump", "a.qm", "b.qm"}, "rozez-quest dump: "},
      {{"build", "a.json"}, "rozez-quest build: --output is required"},
      {{"eval", "--encode", "--repeat", "x", "1"}, "rozez-quest eval: --repeat: "},
      {{"play", "a.qm", "--seed", "1.5"}, "rozez-quest play: --seed: "},
      {{"simulate", "a.qm"}, "rozez-quest simulate: --runs is required"},
      {{"transcript", "a.qm", "--colour", "1"}, "rozez-quest transcript: "},
      {{"transcript"}, "rozez-quest transcript: QUEST is required"},
  };
  for (const Case& c : cases) {
    // The test builds none of the quests named above, so a fault in the arguments has to be
    // reported ahead of a missing a.qm.
    const ToolRun run = Tool(c.Arguments);
    EXPECT_EQ(run.Status, 2) << c.Fault;
    EXPECT_EQ(run.Output, "") << c.Fault;
    EXPECT_THAT(run.Errors, StartsWith(c.Fault));
    // The error ends by pointing to --help, whichever command was at fault.
    EXPECT_THAT(run.Errors, HasSubstr("--help' for usage."));
  }
}

// Every command that takes a seed takes the same ones: the whole numbers
// from -2^63 to 2^64 - 1, in decimal, and nothing else.
TEST(QuestToolCommandLine, EveryCommandTakesTheSameSeeds) {
  const std::string demo = ROZEZ_BIN_DIR "/demo.qm";
  const std::vector<std::vector<std::string>> commands = {
      {"eval", "--encode", "[1..100]", "--seed"},
      {"play", demo, "--seed"},
      {"simulate", demo, "--runs", "2", "--seed"},
      {"transcript", demo, "--seed"},
  };
  const auto with = [](std::vector<std::string> Command, const std::string& Seed) {
    Command.push_back(Seed);
    return Command;
  };
  for (const std::vector<std::string>& command : commands) {
    SCOPED_TRACE(command[0]);
    for (const char* seed :
         {"0", "-1", "4294967295", "-9223372036854775808", "18446744073709551615"}) {
      const ToolRun run = Tool(with(command, seed));
      EXPECT_EQ(run.Status, 0) << seed << ": " << run.Errors;
    }
    for (const char* seed : {"-9223372036854775809", "18446744073709551616", "1.5", "", " 1", "+1",
                             "0x10", "1e3", "-", "--1"}) {
      const ToolRun run = Tool(with(command, seed));
      EXPECT_EQ(run.Status, 2) << seed;
      EXPECT_THAT(run.Errors, StartsWith("rozez-quest " + command[0] + ": --seed: ")) << seed;
    }
    // A negative seed is the same seed as the whole number it counts as.
    EXPECT_EQ(Tool(with(command, "-1")).Output, Tool(with(command, "18446744073709551615")).Output);
  }
}

} // namespace
