// write_maximal_quest OUT.qm [--chain]: writes the benchmarks' maximal quest
// as a quest file, for benchmarks that play it outside this process (the
// page in a browser).
#include <cstdio>
#include <exception>
#include <string>

#include "MaximalQuest.h"
#include "quest/QuestWriter.h"
#include "support/MessageText.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3 || (argc == 3 && std::string(argv[2]) != "--chain")) {
    std::fprintf(stderr, "usage: write_maximal_quest OUT.qm [--chain]\n");
    return 2;
  }
  try {
    LoadMessageTexts();
    SaveQuestToFile(*MakeMaximalQuest(argc == 3), argv[1]);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "write_maximal_quest: %s\n", failure.what());
    return 1;
  }
  return 0;
}
