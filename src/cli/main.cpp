#include <cstdio>
#include <string>
#include <vector>

#include "cli/Command.h"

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
  if (argc < 2) {
    return Usage();
  }
  const std::string name = argv[1];
  for (const TCliCommand& command : CliCommands()) {
    if (command.Name == name) {
      return command.Run(std::vector<std::string>(argv + 2, argv + argc));
    }
  }
  std::fprintf(stderr, "rozez-quest: unknown command '%s'\n", name.c_str());
  return Usage();
}
