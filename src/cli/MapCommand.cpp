// rozez-quest map QUEST -o FILE [--explore]: draws the quest's locations
// and paths, as SVG, PNG or dot text by the extension of FILE. Exit status
// 0 when the map is written, 1 when it cannot be drawn or written, 2 for a
// bad command line, a quest that cannot be read or explored, or a drawing
// this build cannot make.
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include <CLI/CLI.hpp>

#include "cli/Command.h"
#include "cli/MapExplore.h"
#include "cli/SearchOptions.h"
#include "map/MapDrawing.h"
#include "map/QuestMap.h"
#include "quest/Quest.h"
#include "support/FileSystem.h"
#include "support/MessageText.h"

namespace {

struct MapOptions {
  std::string Quest;
  std::string Output;
  bool Explore = false;
  ExploreOptions Search;
};

int RunMap(const MapOptions& Options) {
  const MapFormat format = MapFormatOfFile(Options.Output).value_or(MapFormat::Dot);
  if (format != MapFormat::Dot && !MapDrawingAvailable()) {
    std::fprintf(stderr, "rozez-quest map: SVG and PNG maps are not available in this build (it "
                         "has no Graphviz); -o FILE.dot writes the map as dot text\n");
    return 2;
  }
  std::shared_ptr<Quest> game;
  std::optional<ExploreReport> report;
  try {
    LoadMessageTexts();
    game = std::make_shared<Quest>();
    game->LoadFromFile(Options.Quest);
    if (Options.Explore) {
      report = ExploreForMap(game, Options.Search);
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "rozez-quest map: %s\n", error.what());
    return 2;
  }
  try {
    const std::string dot = QuestMapDot(*game, report ? &*report : nullptr);
    WriteFileAtomically(Options.Output, DrawMap(dot, format));
  } catch (const std::exception& error) {
    std::fprintf(stderr, "rozez-quest map: %s\n", error.what());
    return 1;
  }
  return 0;
}

std::function<int()> DefineMap(CLI::App& Command) {
  auto options = std::make_shared<MapOptions>();
  Command.add_option("QUEST", options->Quest, "The quest map file (.qm)")->required();
  Command
      .add_option("-o,--output", options->Output,
                  "The picture to write: FILE.svg, FILE.png, or FILE.dot for the dot text")
      ->required()
      ->check([](const std::string& File) {
        return MapFormatOfFile(File) ? std::string()
                                     : "the extension names the format: .svg, .png or .dot";
      });
  Command.add_flag("--explore", options->Explore,
                   "Colour the map with what a search over every reachable state finds "
                   "(the search takes the options of explore)");
  AddSearchOptions(Command, options->Search);
  return [options] { return RunMap(*options); };
}

const CliCommandRegistrar Registrar({"map", "Draw a quest's locations and paths as SVG, PNG or dot",
                                     DefineMap});

} // namespace
