// rozez-quest explore QUEST.qm: every state the quest's games can reach,
// with every outcome of every draw; what can never be reached, where a game
// gets stuck, and the chance to win. Exit status 0 when nothing is found,
// 1 when something is, 2 for a bad command line or a quest that cannot be
// read.
#include <atomic>
#include <cstdio>
#include <exception>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "cli/Arguments.h"
#include "cli/Command.h"
#include "cli/SearchOptions.h"
#include "explore/Explore.h"
#include "play/CompiledQuest.h"
#include "quest/Quest.h"
#include "quest/QuestCheck.h"
#include "support/MessageText.h"
#include "support/system/System.h"

namespace {

using Json = nlohmann::ordered_json;

// A line is the location it ends at with the answers and draws that lead there.
Json LineToJson(const ReportedLine& Line) {
  return Json{{"location", Line.Location}, {"answers", Line.Answers}, {"draws", Line.Draws}};
}

Json LinesToJson(const std::vector<ReportedLine>& Lines) {
  Json list = Json::array();
  for (const ReportedLine& line : Lines) {
    list.push_back(LineToJson(line));
  }
  return list;
}

// Slots are indexes into Game.Paths, not path numbers. QuestPathName gets both the number the path
// carries and its slot.
std::vector<std::string> PathNames(const Quest& Game, const std::vector<int32_t>& Slots) {
  std::vector<std::string> names;
  for (const int32_t slot : Slots) {
    names.push_back(QuestPathName(Game.Paths[slot]->Number, slot));
  }
  return names;
}

// A chance that was not worked out becomes null, which keeps it apart from a chance of 0.
Json Chance(const std::optional<double>& Value) {
  return Value ? Json(*Value) : Json(nullptr);
}

// Writes the whole report as one object, keys in the order they are set. Values that are missing
// stay in the output as null, so a reader finds the same keys every time.
void PrintJson(const std::string& QuestPath, const Quest& Game, const ExploreReport& R) {
  Json report;
  report["quest"] = QuestPath;
  report["complete"] = R.Complete;
  report["sampled"] = R.Sampled;
  report["stopped_by"] = R.StoppedBy.empty() ? Json(nullptr) : Json(R.StoppedBy);
  report["states"] = R.States;
  report["transitions"] = R.Transitions;
  report["unexplored"] = R.Unexplored;
  report["depth"] = R.Depth;
  report["seconds"] = R.Seconds;
  report["collision_chance"] = R.CollisionChance;
  report["unreachable_locations"] = R.UnreachableLocations;
  report["paths_never_offered"] = PathNames(Game, R.PathsNeverOffered);
  report["paths_never_open"] = PathNames(Game, R.PathsNeverOpen);
  report["endings"] = Json{
      {"success", R.Endings.Success}, {"failure", R.Endings.Failure}, {"death", R.Endings.Death}};
  report["shortest_success"] = R.ShortestSuccess ? LineToJson(*R.ShortestSuccess) : Json(nullptr);
  report["dead_ends"] = LinesToJson(R.DeadEnds);
  report["dead_end_states"] = R.DeadEndStates;
  report["no_way_out"] = LinesToJson(R.NoWayOut);
  report["no_way_out_states"] = R.NoWayOutStates;
  report["best_success_chance"] = Chance(R.BestSuccessChance);
  report["random_success_chance"] = Chance(R.RandomSuccessChance);
  // With the default handler dump throws on bytes that are not UTF-8, such as may stand in a file
  // name; here they are replaced instead.
  std::cout << report.dump(2, ' ', false, Json::error_handler_t::replace) << '\n';
}

std::string Joined(const std::vector<std::string>& Items) {
  std::string text;
  for (const std::string& item : Items) {
    text += (text.empty() ? "" : ",") + item;
  }
  return text;
}

// Writes a line as options: answers 1 and 2 with draws 3 and 0 at location 5 give "location 5:
// --answers 1,2 --draws 3,0". No answers are written as a quoted empty string, so that --answers
// still has an argument in a shell; no draws leave --draws out.
std::string LineText(const ReportedLine& Line) {
  std::string draws;
  for (const int64_t draw : Line.Draws) {
    draws += (draws.empty() ? "" : ",") + std::to_string(draw);
  }
  std::string text = "location " + std::to_string(Line.Location) + ": --answers " +
                     (Line.Answers.empty() ? "\"\"" : Joined(Line.Answers));
  if (!draws.empty()) {
    text += " --draws " + draws;
  }
  return text;
}

// Mixes std::cout and printf, so the order of the output rests on the two streams staying
// synchronized, which is the default. Turning sync_with_stdio off would shuffle the lines.
void PrintText(const std::string& QuestPath, const Quest& Game, const ExploreReport& R) {
  std::cout << QuestPath << ": " << (R.Complete ? "complete" : "not complete");
  if (R.Sampled) {
    std::cout << ", sampled (a draw had more outcomes than were explored)";
  }
  if (!R.StoppedBy.empty()) {
    std::cout << ", stopped by " << R.StoppedBy << " with " << R.Unexplored << " states unexplored";
  }
  std::cout << "\n";
  // The casts make the counts match %llu whatever the width of their own type.
  std::printf("States: %llu, transitions: %llu, deepest line: %u answers, %.2f s\n",
              static_cast<unsigned long long>(R.States),
              static_cast<unsigned long long>(R.Transitions), R.Depth, R.Seconds);
  std::printf("Chance of a fingerprint collision: %.3g\n", R.CollisionChance);
  std::cout << "Endings: " << R.Endings.Success << " success, " << R.Endings.Failure << " failure, "
            << R.Endings.Death << " death\n";
  // RandomSuccessChance is read on the strength of BestSuccessChance alone, so a report must set
  // both or neither.
  if (R.BestSuccessChance) {
    std::printf("Success chance: %.6f with the best play, %.6f answering at random\n",
                *R.BestSuccessChance, *R.RandomSuccessChance);
  }
  std::cout << "Shortest success: "
            << (R.ShortestSuccess ? LineText(*R.ShortestSuccess) : std::string("none")) << "\n";
  for (const int32_t number : R.UnreachableLocations) {
    std::cout << "location " << number << ": never reached\n";
  }
  for (const std::string& name : PathNames(Game, R.PathsNeverOffered)) {
    std::cout << name << ": never offered\n";
  }
  for (const std::string& name : PathNames(Game, R.PathsNeverOpen)) {
    std::cout << name << ": offered only greyed\n";
  }
  if (R.DeadEndStates > 0) {
    std::cout << "Dead ends (" << R.DeadEndStates << " states):\n";
    for (const ReportedLine& line : R.DeadEnds) {
      std::cout << "  " << LineText(line) << "\n";
    }
  }
  if (R.NoWayOutStates > 0) {
    std::cout << "No way out (" << R.NoWayOutStates << " states):\n";
    for (const ReportedLine& line : R.NoWayOut) {
      std::cout << "  " << LineText(line) << "\n";
    }
  }
}

// Decides between exit status 0 and 1. A search that was stopped or sampled does not count as a
// finding, nor does a quest without any successful ending.
bool FoundAnything(const ExploreReport& R) {
  return !R.UnreachableLocations.empty() || !R.PathsNeverOffered.empty() ||
         !R.PathsNeverOpen.empty() || R.DeadEndStates > 0 || R.NoWayOutStates > 0;
}

struct ExploreSetup {
  std::string QuestPath;
  ExploreOptions Options;
  bool AsJson = false;
};

// Loads, compiles and explores the quest, then prints the report. Any standard exception on the
// way, from printing too, ends in status 2.
int RunExplore(const ExploreSetup& Setup) {
  // Static, so the flag still exists if an interrupt arrives after this function has returned.
  static std::atomic<bool> interrupted{false};
  System::StopOnInterrupt(interrupted);
  const bool terminal = System::IsTerminal(stderr);
  // Stays empty when stderr is not a terminal, which keeps the control sequences below out of logs
  // and pipes.
  std::function<void(const ExploreProgress&)> progress;
  if (terminal) {
    progress = [](const ExploreProgress& P) {
      // The carriage return and the erase sequence overwrite the previous progress line. As no
      // line feed follows, the flush makes it appear at once. At zero seconds the rate is shown as
      // 0 instead of dividing by it.
      std::fprintf(stderr, "\r\033[K%llu states, %.0f states/s, frontier %llu, %.0f MB",
                   static_cast<unsigned long long>(P.States),
                   P.Seconds > 0 ? double(P.States) / P.Seconds : 0.0,
                   static_cast<unsigned long long>(P.Frontier), double(P.Bytes) / 1048576.0);
      std::fflush(stderr);
    };
  }
  ExploreReport report;
  std::unique_ptr<Quest> game;
  try {
    LoadMessageTexts();
    // Held here as well as by the compiled quest, because the printing below still needs the paths
    // for their names.
    auto loaded = std::make_shared<Quest>();
    loaded->LoadFromFile(Setup.QuestPath);
    report = ExploreQuest(std::make_shared<const CompiledQuest>(loaded), Setup.Options, progress,
                          &interrupted);
    // Erases the last progress line before the report; the handler below does the same so that the
    // error message starts on a clean line.
    if (terminal) {
      std::fprintf(stderr, "\r\033[K");
    }
    if (Setup.AsJson) {
      PrintJson(Setup.QuestPath, *loaded, report);
    } else {
      PrintText(Setup.QuestPath, *loaded, report);
    }
  } catch (const std::exception& error) {
    if (terminal) {
      std::fprintf(stderr, "\r\033[K");
    }
    std::fprintf(stderr, "rozez-quest explore: %s\n", error.what());
    return 2;
  }
  return FoundAnything(report) ? 1 : 0;
}

// The setup is shared between the option bindings, which refer into it during the parse, and the
// returned function, which reads it afterwards.
std::function<int()> DefineExplore(CLI::App& Command) {
  auto setup = std::make_shared<ExploreSetup>();
  Command.add_option("QUEST", setup->QuestPath, "The quest map file (.qm)")->required();
  AddSearchOptions(Command, setup->Options);
  Command.add_flag("--json", setup->AsJson, "Print the report as JSON");
  return [setup] { return RunExplore(*setup); };
}

// Constructing this object puts the command on the list during static initialization.
const CliCommandRegistrar Registrar(
    {"explore",
     "Explore every state a quest can reach: unreachable parts, dead ends, the chance to win "
     "(status 1 when anything is found)",
     DefineExplore});

} // namespace
