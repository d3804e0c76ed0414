#pragma once
// Subcommands of rozez-quest register themselves here, one file each. A
// command declares its options on its own part of the command line and
// returns what runs once they are all read.
#include <functional>
#include <string>
#include <vector>

namespace CLI {
class App;
}

struct CliCommand {
  std::string Name;
  std::string Description; // one line, shown by "rozez-quest --help"
  // Adds the command's options to Command; the function returned runs the
  // command after a successful parse and gives the exit status.
  std::function<std::function<int()>(CLI::App& Command)> Define;
};

std::vector<CliCommand>& CliCommands();

struct CliCommandRegistrar {
  explicit CliCommandRegistrar(CliCommand command) { CliCommands().push_back(std::move(command)); }
};
