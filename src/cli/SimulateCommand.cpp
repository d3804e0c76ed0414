// rozez-quest simulate QUEST.qm --runs N [--seed S] [--jobs J]
// [--max-steps M] [--json]: plays N games with random answers on the real
// engine and reports how they ended and what they reached.
#include <cstdio>
#include <exception>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/Arguments.h"
#include "cli/Command.h"
#include "play/QuestSimulation.h"
#include "quest/Quest.h"
#include "quest/QuestCheck.h"
#include "support/CodePage.h"
#include "support/MessageText.h"
#include "support/system/System.h"

namespace {

using Json = nlohmann::ordered_json;

// Share is a fraction, not a percentage: 0.125 becomes " 12.5%". The padding to five characters
// before the sign keeps the column straight up to "100.0%".
std::string Percent(double Share) {
  char text[32];
  std::snprintf(text, sizeof text, "%5.1f%%", 100.0 * Share);
  return text;
}

// The count is right-aligned in nine columns so that the lines of a report stand under each other.
// The label is appended outside the fixed buffer, so a long parameter name is not cut.
std::string CountLine(const std::string& Label, int64_t Count, const SimulationReport& Report) {
  char text[64];
  std::snprintf(text, sizeof text, "%9lld %s  ", static_cast<long long>(Count),
                Percent(Report.Share(Count)).c_str());
  return text + Label;
}

// N is the slot, counted from 1. A parameter 3 named "Fuel" gives "parameter 3 (Fuel)"; a name
// that is blank after trimming gives just "parameter 3", without empty brackets.
std::string ParameterName(const Quest& Model, int32_t N) {
  const std::string name = WideToAnsi(TrimText(Model.Parameters[N].Name.Text));
  return "parameter " + std::to_string(N) + (name.empty() ? "" : " (" + name + ")");
}

// Builds the command that plays one game again as a transcript. It takes the seed of that game,
// not the seed of the whole report, and leaves --answers out when the game recorded none.
std::string Replay(const std::string& QuestPath, const GameReplay& Game) {
  std::string line =
      "rozez-quest transcript '" + QuestPath + "' --seed " + std::to_string(Game.Seed);
  if (!Game.Answers.empty()) {
    line += " --answers " + Game.AnswerList();
  }
  return line;
}

// Prints the totals first, each followed by its breakdown, then the tables by slot, and last what
// was never reached. Model is needed only for what the report lacks: the names of parameters and
// which of them are critical.
void PrintText(const std::string& QuestFile, const Quest& Model, const SimulationReport& R) {
  std::cout << "Quest: " << QuestFile << '\n';
  std::cout << "Games: " << R.Runs << " (seed " << R.Seed << ", " << R.Jobs
            << (R.Jobs == 1 ? " thread" : " threads") << ", step limit " << R.MaxSteps << ")\n";
  std::cout << CountLine("Successes", R.Successes, R) << '\n';
  for (const auto& [n, count] : R.SuccessesByLocation) {
    std::cout << CountLine("  at location " + std::to_string(n), count, R) << '\n';
  }
  for (const auto& [n, count] : R.SuccessesByParameter) {
    std::cout << CountLine("  by " + ParameterName(Model, n), count, R) << '\n';
  }
  std::cout << CountLine("Failures", R.Failures, R) << '\n';
  for (const auto& [n, count] : R.FailuresByLocation) {
    std::cout << CountLine("  at location " + std::to_string(n), count, R) << '\n';
  }
  for (const auto& [n, count] : R.FailuresByParameter) {
    std::cout << CountLine("  by " + ParameterName(Model, n), count, R) << '\n';
  }
  std::cout << CountLine("Stuck", R.Stuck, R) << '\n';
  for (const auto& [n, count] : R.StuckAtLocation) {
    std::cout << CountLine("  at location " + std::to_string(n), count, R) << '\n';
  }
  std::cout << CountLine("Cut off", R.CutOff, R) << '\n';
  // With no success and no failure there is no ended game to speak of, so the label changes to
  // "all games". The same label heads both the Days and the Steps line.
  const char* of = R.Successes + R.Failures > 0 ? "games that ended" : "all games";
  std::cout << "Days  (" << of << "): median " << R.Days.Median << ", 90th percentile "
            << R.Days.Percentile90 << ", max " << R.Days.Max << '\n';
  std::cout << "Steps (" << of << "): median " << R.Steps.Median << ", 90th percentile "
            << R.Steps.Percentile90 << ", max " << R.Steps.Max << '\n';

  // Adds both kinds of ending per parameter: one with 3 failures and 2 successes counts 5. Adding
  // with += matters, since a number may occur in both maps.
  std::map<int32_t, int64_t> critical;
  for (const auto& [n, count] : R.FailuresByParameter) {
    critical[n] += count;
  }
  for (const auto& [n, count] : R.SuccessesByParameter) {
    critical[n] += count;
  }
  std::cout << "Critical parameters (games each ended):\n";
  for (int32_t n = 1; n <= Quest::ParameterCount; ++n) {
    const Parameter& p = Model.Parameters[n];
    // Inactive parameters and those whose kind lies outside 1 to 3 cannot be listed as critical.
    // Of the kinds left, 2 is printed as success, 1 and 3 as failure.
    if (p.Active == 0 || p.CriticalKind < 1 || p.CriticalKind > 3) {
      continue;
    }
    // A critical parameter that ended no game is missing from the map but is still printed, with a
    // count of 0, so that the quest's author notices it.
    const auto found = critical.find(n);
    const int64_t count = found == critical.end() ? 0 : found->second;
    std::cout << CountLine("  " + ParameterName(Model, n) +
                               (p.CriticalKind == 2 ? ", success" : ", failure"),
                           count, R)
              << '\n';
  }

  // Gathered while the table is printed and written out only after the paths, so both lists of
  // unreached things stand together near the end.
  std::vector<int32_t> neverLocations;
  std::cout << "Locations (games that reached each):\n";
  // Element 0 is skipped because slots count from 1. The number, visit and game vectors run in
  // parallel and are read with the same slot. Visits and games differ: the percentage is taken
  // from the games, while the visits only appear in the label.
  for (size_t i = 1; i < R.LocationNumbers.size(); ++i) {
    std::cout << CountLine("  location " + std::to_string(R.LocationNumbers[i]) + ": " +
                               std::to_string(R.LocationVisits[i]) + " visits",
                           R.LocationGames[i], R)
              << '\n';
    if (R.LocationGames[i] == 0) {
      neverLocations.push_back(R.LocationNumbers[i]);
    }
  }
  std::vector<std::string> neverPaths;
  std::cout << "Paths (games that took each):\n";
  // Slots count from 1 here too. The slot goes along with the number because a path's number may
  // be 0 and then does not identify it.
  for (size_t j = 1; j < R.PathNumbers.size(); ++j) {
    std::cout << CountLine("  " + QuestPathName(R.PathNumbers[j], static_cast<int32_t>(j)) +
                               ": taken " + std::to_string(R.PathTakes[j]) + " times",
                           R.PathGames[j], R)
              << '\n';
    if (R.PathGames[j] == 0) {
      // A path without a number is known by its slot.
      neverPaths.push_back(R.PathNumbers[j] != 0 ? std::to_string(R.PathNumbers[j])
                                                 : "slot " + std::to_string(j));
    }
  }
  // Puts a space before the first name and a comma between the others: two names give " 4, 7". An
  // empty list gives an empty string, so the line ends right after "(0):".
  auto list = [](const std::vector<std::string>& names) {
    std::string text;
    for (size_t k = 0; k < names.size(); ++k) {
      text += (k == 0 ? " " : ", ") + names[k];
    }
    return text;
  };
  std::vector<std::string> neverLocationNames;
  for (int32_t n : neverLocations) {
    neverLocationNames.push_back(std::to_string(n));
  }
  std::cout << "Locations never reached (" << neverLocations.size()
            << "):" << list(neverLocationNames) << '\n';
  std::cout << "Paths never taken (" << neverPaths.size() << "):" << list(neverPaths) << '\n';
  // Set only when some game got stuck; the line then carries a command that shows that very game.
  if (R.FirstStuck) {
    std::cout << "First stuck game (" << R.FirstStuck->Run
              << "): " << Replay(QuestFile, *R.FirstStuck) << '\n';
  }
  if (R.FirstCutOff) {
    std::cout << "First cut-off game (" << R.FirstCutOff->Run
              << "): " << Replay(QuestFile, *R.FirstCutOff) << '\n';
  }
}

// JSON keys must be strings, but the order stays numeric: the map is walked by number and
// ordered_json keeps the order of insertion, so "2" comes before "10". An empty map gives {}
// rather than null.
Json CountsToJson(const std::map<int32_t, int64_t>& Counts) {
  Json object = Json::object();
  for (const auto& [n, count] : Counts) {
    object[std::to_string(n)] = count;
  }
  return object;
}

Json SpreadToJson(const SimulationSpread& Spread) {
  return Json{{"median", Spread.Median}, {"p90", Spread.Percentile90}, {"max", Spread.Max}};
}

// Without such a game the value is null, so that the key is present in every report and a reader
// need not test for it.
Json ReplayToJson(const std::optional<GameReplay>& Game) {
  if (!Game) {
    return nullptr;
  }
  return Json{{"run", Game->Run}, {"seed", Game->Seed}, {"answers", Game->AnswerList()}};
}

// The keys come out in the order they are assigned here, as ordered_json does not sort them.
void PrintJson(const std::string& QuestFile, const SimulationReport& R) {
  Json report;
  report["quest"] = QuestFile;
  report["runs"] = R.Runs;
  report["seed"] = R.Seed;
  report["jobs"] = R.Jobs;
  report["max_steps"] = R.MaxSteps;
  report["successes"] = R.Successes;
  report["failures"] = R.Failures;
  report["stuck"] = R.Stuck;
  report["cut_off"] = R.CutOff;
  report["successes_by_location"] = CountsToJson(R.SuccessesByLocation);
  report["successes_by_parameter"] = CountsToJson(R.SuccessesByParameter);
  report["failures_by_location"] = CountsToJson(R.FailuresByLocation);
  report["failures_by_parameter"] = CountsToJson(R.FailuresByParameter);
  report["stuck_at_location"] = CountsToJson(R.StuckAtLocation);
  report["days"] = SpreadToJson(R.Days);
  report["steps"] = SpreadToJson(R.Steps);
  // Made an array explicitly, so that a quest without locations gives [] and not null.
  Json locations = Json::array();
  for (size_t i = 1; i < R.LocationNumbers.size(); ++i) {
    locations.push_back(Json{{"slot", i},
                             {"number", R.LocationNumbers[i]},
                             {"games", R.LocationGames[i]},
                             {"visits", R.LocationVisits[i]}});
  }
  report["locations"] = locations;
  Json paths = Json::array();
  for (size_t j = 1; j < R.PathNumbers.size(); ++j) {
    paths.push_back(Json{{"slot", j},
                         {"number", R.PathNumbers[j]},
                         {"games", R.PathGames[j]},
                         {"takes", R.PathTakes[j]}});
  }
  report["paths"] = paths;
  report["first_stuck"] = ReplayToJson(R.FirstStuck);
  report["first_cut_off"] = ReplayToJson(R.FirstCutOff);
  // Bytes that are not valid UTF-8, which a file name may contain, are replaced instead of making
  // dump throw after the games have been played.
  std::cout << report.dump(2, ' ', false, Json::error_handler_t::replace) << '\n';
}

// Takes the options by value because it adds its own progress callback to them. Returns the exit
// status: 0 after a report, 1 when loading, playing or printing raised an exception.
int RunSimulate(const std::string& QuestPath, SimulationOptions options, bool json) {
  // Progress only where someone watches it.
  const bool terminal = System::IsTerminal(stderr);
  if (terminal) {
    options.OnProgress = [](int64_t Done, int64_t Total) {
      // The carriage return lets each count overwrite the one before it. No newline is written, so
      // the flush below makes the count appear at once.
      std::fprintf(stderr, "\r%lld/%lld games", static_cast<long long>(Done),
                   static_cast<long long>(Total));
      std::fflush(stderr);
    };
  }
  try {
    LoadMessageTexts();
    auto game = std::make_unique<Quest>();
    game->LoadFromFile(QuestPath);
    const SimulationReport report = SimulateQuest(*game, options);
    // Wipes the progress line before the report starts, or its remains would stand in front of the
    // first line on a terminal. The error path does the same, since an exception may come in the
    // middle of the count.
    if (terminal) {
      std::fprintf(stderr, "\r\033[K");
    }
    if (json) {
      PrintJson(QuestPath, report);
    } else {
      PrintText(QuestPath, *game, report);
    }
  } catch (const std::exception& error) {
    if (terminal) {
      std::fprintf(stderr, "\r\033[K");
    }
    std::fprintf(stderr, "rozez-quest simulate: %s\n", error.what());
    return 1;
  }
  return 0;
}

// The parser fills the setup only after this function has returned. The callbacks hold plain
// references into it, so the returned runner, which owns a share of the setup, is what keeps those
// references valid.
std::function<int()> DefineSimulate(CLI::App& Command) {
  struct SimulateSetup {
    std::string QuestPath;
    SimulationOptions Options;
    bool AsJson = false;
  };
  auto setup = std::make_shared<SimulateSetup>();
  SimulationOptions& options = setup->Options;
  Command.add_option("QUEST", setup->QuestPath, "The quest map file (.qm)")->required();
  AddCount(
      Command, "--runs", 1, 10000000, [&options](int64_t n) { options.Runs = n; },
      "How many games to play")
      ->required();
  AddSeedOption(
      Command, [&options](uint64_t seed) { options.Seed = seed; },
      "Seed of the first game; the same seed gives the same report");
  // The upper limit keeps the value within int32_t, so the cast loses nothing; --max-steps relies
  // on its limit in the same way.
  AddCount(
      Command, "--jobs", 1, 1024, [&options](int64_t n) { options.Jobs = static_cast<int32_t>(n); },
      "Threads (default: all cores)");
  AddCount(
      Command, "--max-steps", 1, 1000000,
      [&options](int64_t n) { options.MaxSteps = static_cast<int32_t>(n); },
      "Paths (automatic ones included) or chosen answers after which a game is cut off "
      "(default: 2000)");
  Command.add_flag("--json", setup->AsJson, "Print the report as JSON");
  return [setup] { return RunSimulate(setup->QuestPath, setup->Options, setup->AsJson); };
}

// Constructed before main runs, so the command needs no mention there.
const CliCommandRegistrar
    Registrar({"simulate", "Play many random games and report how they end and what they reach",
               DefineSimulate});

} // namespace
