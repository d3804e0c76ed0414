// rozez-quest build QUEST.json -o OUT.qm [--format-version V]: writes the
// quest that the JSON describes (the form "rozez-quest dump" prints) as a
// quest file of version V, 1111111123 unless given.
#include <cstdio>
#include <memory>

#include "cli/Command.h"
#include "cli/QuestJson.h"
#include "quest/GameContent.h"
#include "quest/QuestWriter.h"
#include "support/Exception.h"
#include "support/FileSystem.h"
#include "support/MessageText.h"

namespace {

int Usage() {
  std::fprintf(stderr, "usage: rozez-quest build QUEST.json -o OUT.qm [--format-version V]\n");
  return 2;
}

bool ParseVersion(const std::string& Text, int32_t& Version) {
  try {
    size_t used = 0;
    const long long value = std::stoll(Text, &used);
    if (used != Text.size() || value < OldestQuestVersion || value > INT32_MAX) {
      return false;
    }
    Version = static_cast<int32_t>(value);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

int RunBuild(const std::vector<std::string>& Args) {
  std::string input;
  std::string output;
  int32_t version = NewestQuestVersion;
  for (size_t i = 0; i < Args.size(); ++i) {
    const std::string& arg = Args[i];
    if ((arg == "-o" || arg == "--output") && i + 1 < Args.size()) {
      output = Args[++i];
    } else if (arg == "--format-version" && i + 1 < Args.size()) {
      if (!ParseVersion(Args[++i], version)) {
        std::fprintf(stderr, "rozez-quest build: --format-version needs a number from %d on\n",
                     OldestQuestVersion);
        return 2;
      }
    } else if (input.empty() && !arg.empty() && arg[0] != '-') {
      input = arg;
    } else {
      return Usage();
    }
  }
  if (input.empty() || output.empty()) {
    return Usage();
  }
  try {
    const std::vector<uint8_t> bytes = ReadWholeFile(input);
    LoadMessageTexts();
    auto game = std::make_unique<TGame>();
    QuestFromJsonText(
        input, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), *game);
    SaveQuestToFile(*game, output, version);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "rozez-quest build: %s\n", error.what());
    return 1;
  }
  return 0;
}

TCliCommandRegistrar registrar({"build", "build QUEST.json -o OUT.qm [--format-version V]",
                                &RunBuild});

} // namespace
