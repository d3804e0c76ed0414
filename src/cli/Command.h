#pragma once
// Subcommands of rozez-quest register themselves here, one file each.
#include <functional>
#include <string>
#include <vector>

struct TCliCommand {
  std::string Name;
  std::string Usage; // one line, shown by "rozez-quest" without arguments
  // Gets the arguments after the command name; returns the exit status.
  std::function<int(const std::vector<std::string>&)> Run;
};

std::vector<TCliCommand>& CliCommands();

struct TCliCommandRegistrar {
  explicit TCliCommandRegistrar(TCliCommand command) {
    CliCommands().push_back(std::move(command));
  }
};
