// Any bytes as the --answers list of "rozez-quest transcript" (up to the
// first NUL byte; the bytes after it are the player's name), played on the
// sample quest. Whatever the list holds, the command must end with status 0
// and write its end line, never crash or hang.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "FuzzSupport.h"
#include "SampleQuests.h"
#include "cli/Command.h"
#include "quest/QuestWriter.h"

// The command table of rozez-quest, without its main.
std::vector<CliCommand>& CliCommands() {
  static std::vector<CliCommand> commands;
  return commands;
}

namespace {
std::string QuestFile;
const CliCommand* Transcript = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  InitFuzzMessageTexts();
  const std::string folder = EnterFuzzFolder("rozez-fuzz-transcript");
  QuestFile = folder + "/quest.qm";
  auto quest = std::make_unique<Quest>();
  SampleQuests::BuildSampleQuest(*quest);
  SaveQuestToFile(*quest, QuestFile);
  for (const CliCommand& command : CliCommands()) {
    if (command.Name == "transcript") {
      Transcript = &command;
    }
  }
  if (Transcript == nullptr) {
    FuzzFailure("no transcript command");
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t nul = input.find('\0');
  std::vector<std::string> arguments{QuestFile, "--seed", "7", "--answers", input.substr(0, nul)};
  if (nul != std::string::npos) {
    arguments.insert(arguments.end(), {"--name", input.substr(nul + 1)});
  }
  // Parsed as rozez-quest parses it, so the list reaches the command as typed.
  CLI::App command("transcript");
  const std::function<int()> run = Transcript->Define(command);
  std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
  try {
    command.parse(reversed);
  } catch (const CLI::ParseError&) {
    return 0; // a name or list the command line itself refuses never reaches play
  }
  if (run() != 0) {
    FuzzFailure("transcript failed on an answer list");
  }
  return 0;
}
