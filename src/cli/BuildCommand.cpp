// rozez-quest build QUEST.json -o OUT.qm [--format-version V]: writes the
// quest that the JSON describes (the form "rozez-quest dump" prints) as a
// quest file of version V, 1111111123 unless given.
#include <cstdio>
#include <memory>

#include "cli/Arguments.h"
#include "cli/Command.h"
#include "cli/QuestJson.h"
#include "quest/Quest.h"
#include "quest/QuestWriter.h"
#include "support/Exception.h"
#include "support/FileSystem.h"
#include "support/MessageText.h"

namespace {

// Accepts a whole number from OldestQuestVersion up to the largest 32-bit value. Version is
// written only on success, so a refused text leaves it unchanged.
bool ParseVersion(const std::string& Text, int32_t& Version) {
  try {
    size_t used = 0;
    const long long value = std::stoll(Text, &used);
    // The range is tested while the value is still 64 bits wide; after narrowing, a number too
    // large could look valid.
    if (used != Text.size() || value < OldestQuestVersion || value > INT32_MAX) {
      return false;
    }
    Version = static_cast<int32_t>(value);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// Reads the JSON, fills a quest from it and saves that. Saving comes last, so JSON that cannot be
// read ends with status 1 before the output is touched.
int RunBuild(const std::string& input, const std::string& output, int32_t version) {
  try {
    const std::vector<uint8_t> bytes = ReadWholeFile(input);
    LoadMessageTexts();
    auto game = std::make_unique<Quest>();
    QuestFromJsonText(
        input, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), *game);
    SaveQuestToFile(*game, output, version);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "rozez-quest build: %s\n", error.what());
    return 1;
  }
  return 0;
}

std::function<int()> DefineBuild(CLI::App& Command) {
  struct BuildOptions {
    std::string Input;
    std::string Output;
    int32_t Version = NewestQuestVersion;
  };
  // The options are bound by reference and filled during the parse, after this function has
  // returned. The returned function shares ownership, which keeps them alive until the command has
  // run.
  auto options = std::make_shared<BuildOptions>();
  Command.add_option("QUEST.json", options->Input, "The quest as JSON")->required();
  Command.add_option("-o,--output", options->Output, "The quest map file to write")->required();
  // The check runs before the callback, so the callback can ignore what ParseVersion returns.
  // Without the option, Version stays at NewestQuestVersion.
  Command
      .add_option_function<std::string>(
          "--format-version",
          [options](const std::string& text) { ParseVersion(text, options->Version); },
          "The version to write (default " + std::to_string(NewestQuestVersion) + ")")
      ->check(CLI::Validator(
          [](std::string& text) -> std::string {
            int32_t version = 0;
            return ParseVersion(text, version)
                       ? std::string()
                       : "a version from " + std::to_string(OldestQuestVersion) +
                             " on is needed, not '" + text + "'";
          },
          ""))
      ->type_name("V");
  return [options] { return RunBuild(options->Input, options->Output, options->Version); };
}

// Constructing this object at program start is what adds the command to the list; nothing else
// here refers to it.
CliCommandRegistrar registrar({"build", "Write a quest given as JSON as a quest map file",
                               DefineBuild});

} // namespace
