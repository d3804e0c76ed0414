#include <cstdio>
#include <string>
#include <vector>

#include "cli/Command.h"
#include "support/system/System.h"

std::vector<TCliCommand>& CliCommands() {
  static std::vector<TCliCommand> commands;
  return commands;
}

static int Usage() {
  std::fprintf(stderr, "usage: rozez-quest COMMAND ARGS...\n");
  for (const TCliCommand& command : CliCommands()) {
    std::fprintf(stderr, "  rozez-quest %s\n", command.Usage.c_str());
  }
  return 2;
}

int main(int argc, char** argv) {
  // Output is the same bytes on every system, so transcripts and dumps
  // compare byte for byte.
  System::UseBinaryStandardStreams();
  const std::vector<std::string> arguments = System::Arguments(argc, argv);
  if (arguments.empty()) {
    return Usage();
  }
  const std::string& name = arguments[0];
  for (const TCliCommand& command : CliCommands()) {
    if (command.Name == name) {
      return command.Run(std::vector<std::string>(arguments.begin() + 1, arguments.end()));
    }
  }
  std::fprintf(stderr, "rozez-quest: unknown command '%s'\n", name.c_str());
  return Usage();
}
