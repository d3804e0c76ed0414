// rozez-quest dump QUEST.qm: the whole quest model as JSON on standard output.
#include <cstdio>
#include <iostream>
#include <memory>

#include "cli/Arguments.h"
#include "cli/Command.h"
#include "cli/QuestJson.h"
#include "quest/Quest.h"
#include "support/Exception.h"
#include "support/MessageText.h"

namespace {

// An exception from loading or from turning the model into text ends in status 1. The JSON is a
// complete string before it is written, so such a failure leaves standard output empty.
int RunDump(const std::string& QuestPath) {
  try {
    LoadMessageTexts();
    auto game = std::make_unique<Quest>();
    game->LoadFromFile(QuestPath);
    std::cout << QuestToJson(*game).dump(2) << '\n';
  } catch (const std::exception& error) {
    std::fprintf(stderr, "rozez-quest dump: %s\n", error.what());
    return 1;
  }
  return 0;
}

// The returned function shares the path, which the parser fills in only later.
std::function<int()> DefineDump(CLI::App& Command) {
  auto quest = std::make_shared<std::string>();
  Command.add_option("QUEST", *quest, "The quest map file (.qm)")->required();
  return [quest] { return RunDump(*quest); };
}

CliCommandRegistrar registrar({"dump", "Print the whole quest as JSON", DefineDump});

} // namespace
