// rozez-quest dump QUEST.qm: the whole quest model as JSON on standard output.
#include <cstdio>
#include <iostream>
#include <memory>

#include "cli/Command.h"
#include "cli/QuestJson.h"
#include "quest/GameContent.h"
#include "support/Exception.h"
#include "support/MessageText.h"

namespace {

int RunDump(const std::vector<std::string>& Args) {
  if (Args.size() != 1) {
    std::fprintf(stderr, "usage: rozez-quest dump QUEST.qm\n");
    return 2;
  }
  try {
    LoadMessageTexts();
    auto game = std::make_unique<TGame>();
    game->LoadFromFile(Args[0]);
    std::cout << QuestToJson(*game).dump(2) << '\n';
  } catch (const std::exception& error) {
    std::fprintf(stderr, "rozez-quest dump: %s\n", error.what());
    return 1;
  }
  return 0;
}

TCliCommandRegistrar registrar({"dump", "dump QUEST.qm", &RunDump});

} // namespace
