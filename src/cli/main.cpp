// rozez-quest COMMAND ...: the quest tools. Every command reads its options
// through the same parser, so help, usage and errors look alike everywhere.
#include <cstdio>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "cli/Command.h"
#include "support/system/System.h"

std::vector<CliCommand>& CliCommands() {
  static std::vector<CliCommand> commands;
  return commands;
}

namespace {

// A bad command line: what is wrong and where to read more, status 2.
int CommandLineError(const CLI::App& Tool, const CLI::ParseError& Error) {
  std::string where = "rozez-quest";
  const auto chosen = Tool.get_subcommands();
  if (!chosen.empty()) {
    where += " " + chosen.front()->get_name();
  }
  std::fprintf(stderr, "%s: %s\nRun '%s --help' for usage.\n", where.c_str(), Error.what(),
               where.c_str());
  return 2;
}

bool HasCommand(const CLI::App& Tool, const std::string& Name) {
  try {
    Tool.get_subcommand(Name);
    return true;
  } catch (const CLI::OptionNotFound&) {
    return false;
  }
}

} // namespace

int main(int argc, char** argv) {
  // Output is the same bytes on every system, so transcripts and dumps
  // compare byte for byte; the arguments are UTF-8 whatever the code page.
  System::UseBinaryStandardStreams();
  std::vector<std::string> arguments = System::Arguments(argc, argv);
  arguments.insert(arguments.begin(), argc > 0 ? argv[0] : "rozez-quest");
  std::vector<const char*> utf8;
  for (const std::string& argument : arguments) {
    utf8.push_back(argument.c_str());
  }
  argc = static_cast<int>(utf8.size());
  const char* const* const words = utf8.data();

  CLI::App tool("Quest tools of Rozez Adored: check, play, simulate and convert quest map files.",
                "rozez-quest");
  tool.set_version_flag("--version", "rozez-quest " ROZEZ_VERSION);
  tool.require_subcommand(1);
  // "/name" is a file everywhere, never an option spelt the Windows way;
  // the commands added below inherit this.
  tool.allow_windows_style_options(false);
  std::map<const CLI::App*, std::function<int()>> runners;
  for (const CliCommand& command : CliCommands()) {
    CLI::App* part = tool.add_subcommand(command.Name, command.Description);
    runners[part] = command.Define(*part);
  }
  std::string helpTopic;
  CLI::App* help = tool.add_subcommand("help", "Show the usage of rozez-quest or of one command");
  help->add_option("COMMAND", helpTopic, "The command to explain");

  if (argc < 2) {
    std::cerr << tool.help();
    return 2;
  }
  // The parser would only say that a command is missing.
  const std::string first = words[1];
  if (first != "-h" && first != "--help" && first != "--version" && !HasCommand(tool, first)) {
    std::fprintf(stderr, "rozez-quest: unknown %s '%s'\nRun 'rozez-quest --help' for usage.\n",
                 first.starts_with('-') ? "option" : "command", first.c_str());
    return 2;
  }
  try {
    tool.parse(argc, words);
  } catch (const CLI::CallForHelp& request) {
    return tool.exit(request);
  } catch (const CLI::Success& done) {
    return tool.exit(done); // --version
  } catch (const CLI::ParseError& error) {
    return CommandLineError(tool, error);
  }
  if (help->parsed()) {
    if (helpTopic.empty()) {
      std::cout << tool.help();
      return 0;
    }
    if (!HasCommand(tool, helpTopic)) {
      std::fprintf(stderr, "rozez-quest help: unknown command '%s'\n", helpTopic.c_str());
      return 2;
    }
    std::cout << tool.get_subcommand(helpTopic)->help("rozez-quest");
    return 0;
  }
  for (const auto& [part, run] : runners) {
    if (part->parsed()) {
      return run();
    }
  }
  return 2;
}
