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
#include "quest/GameContent.h"
#include "support/CodePage.h"
#include "support/MessageText.h"
#include "support/system/System.h"

namespace {

using TJson = nlohmann::ordered_json;

int Usage(const std::string& Problem) {
  std::fprintf(stderr, "rozez-quest simulate: %s\n", Problem.c_str());
  std::fprintf(stderr, "usage: rozez-quest simulate QUEST.qm --runs N [--seed S] [--jobs J] "
                       "[--max-steps M] [--json]\n");
  return 2;
}

bool ParseCount(const std::string& Text, int64_t Low, int64_t High, int64_t& Value) {
  if (Text.empty() || Text.find_first_not_of("0123456789") != std::string::npos ||
      Text.size() > 18) {
    return false;
  }
  Value = std::stoll(Text);
  return Value >= Low && Value <= High;
}

std::string Percent(double Share) {
  char text[32];
  std::snprintf(text, sizeof text, "%5.1f%%", 100.0 * Share);
  return text;
}

std::string CountLine(const std::string& Label, int64_t Count, const TSimulationReport& Report) {
  char text[64];
  std::snprintf(text, sizeof text, "%9lld %s  ", static_cast<long long>(Count),
                Percent(Report.Share(Count)).c_str());
  return text + Label;
}

std::string ParameterName(const TGame& Quest, int32_t N) {
  const std::string name = WideToAnsi(TrimText(Quest.Parameters[N].Name.Text));
  return "parameter " + std::to_string(N) + (name.empty() ? "" : " (" + name + ")");
}

std::string Replay(const std::string& Quest, const TGameReplay& Game) {
  std::string line = "rozez-quest transcript '" + Quest + "' --seed " + std::to_string(Game.Seed);
  if (!Game.Answers.empty()) {
    line += " --answers " + Game.AnswerList();
  }
  return line;
}

void PrintText(const std::string& QuestFile, const TGame& Quest, const TSimulationReport& R) {
  std::cout << "Quest: " << QuestFile << '\n';
  std::cout << "Games: " << R.Runs << " (seed " << R.Seed << ", " << R.Jobs
            << (R.Jobs == 1 ? " thread" : " threads") << ", step limit " << R.MaxSteps << ")\n";
  std::cout << CountLine("Successes", R.Successes, R) << '\n';
  for (const auto& [n, count] : R.SuccessesByLocation) {
    std::cout << CountLine("  at location " + std::to_string(n), count, R) << '\n';
  }
  for (const auto& [n, count] : R.SuccessesByParameter) {
    std::cout << CountLine("  by " + ParameterName(Quest, n), count, R) << '\n';
  }
  std::cout << CountLine("Failures", R.Failures, R) << '\n';
  for (const auto& [n, count] : R.FailuresByLocation) {
    std::cout << CountLine("  at location " + std::to_string(n), count, R) << '\n';
  }
  for (const auto& [n, count] : R.FailuresByParameter) {
    std::cout << CountLine("  by " + ParameterName(Quest, n), count, R) << '\n';
  }
  std::cout << CountLine("Stuck", R.Stuck, R) << '\n';
  for (const auto& [n, count] : R.StuckAtLocation) {
    std::cout << CountLine("  at location " + std::to_string(n), count, R) << '\n';
  }
  std::cout << CountLine("Cut off", R.CutOff, R) << '\n';
  const char* of = R.Successes + R.Failures > 0 ? "games that ended" : "all games";
  std::cout << "Days  (" << of << "): median " << R.Days.Median << ", 90th percentile "
            << R.Days.Percentile90 << ", max " << R.Days.Max << '\n';
  std::cout << "Steps (" << of << "): median " << R.Steps.Median << ", 90th percentile "
            << R.Steps.Percentile90 << ", max " << R.Steps.Max << '\n';

  std::map<int32_t, int64_t> critical;
  for (const auto& [n, count] : R.FailuresByParameter) {
    critical[n] += count;
  }
  for (const auto& [n, count] : R.SuccessesByParameter) {
    critical[n] += count;
  }
  std::cout << "Critical parameters (games each ended):\n";
  for (int32_t n = 1; n <= TGame::ParameterCount; ++n) {
    const TParameter& p = Quest.Parameters[n];
    if (p.Active == 0 || p.CriticalKind < 1 || p.CriticalKind > 3) {
      continue;
    }
    const auto found = critical.find(n);
    const int64_t count = found == critical.end() ? 0 : found->second;
    std::cout << CountLine("  " + ParameterName(Quest, n) +
                               (p.CriticalKind == 2 ? ", success" : ", failure"),
                           count, R)
              << '\n';
  }

  std::vector<int32_t> neverLocations;
  std::cout << "Locations (games that reached each):\n";
  for (size_t i = 1; i < R.LocationNumbers.size(); ++i) {
    std::cout << CountLine("  location " + std::to_string(R.LocationNumbers[i]) + ": " +
                               std::to_string(R.LocationVisits[i]) + " visits",
                           R.LocationGames[i], R)
              << '\n';
    if (R.LocationGames[i] == 0) {
      neverLocations.push_back(R.LocationNumbers[i]);
    }
  }
  std::vector<int32_t> neverPaths;
  std::cout << "Paths (games that took each):\n";
  for (size_t j = 1; j < R.PathNumbers.size(); ++j) {
    std::cout << CountLine("  path " + std::to_string(R.PathNumbers[j]) + ": taken " +
                               std::to_string(R.PathTakes[j]) + " times",
                           R.PathGames[j], R)
              << '\n';
    if (R.PathGames[j] == 0) {
      neverPaths.push_back(R.PathNumbers[j]);
    }
  }
  auto list = [](const std::vector<int32_t>& numbers) {
    std::string text;
    for (int32_t n : numbers) {
      text += " " + std::to_string(n);
    }
    return text;
  };
  std::cout << "Locations never reached (" << neverLocations.size() << "):" << list(neverLocations)
            << '\n';
  std::cout << "Paths never taken (" << neverPaths.size() << "):" << list(neverPaths) << '\n';
  if (R.FirstStuck) {
    std::cout << "First stuck game (" << R.FirstStuck->Run
              << "): " << Replay(QuestFile, *R.FirstStuck) << '\n';
  }
  if (R.FirstCutOff) {
    std::cout << "First cut-off game (" << R.FirstCutOff->Run
              << "): " << Replay(QuestFile, *R.FirstCutOff) << '\n';
  }
}

TJson CountsToJson(const std::map<int32_t, int64_t>& Counts) {
  TJson object = TJson::object();
  for (const auto& [n, count] : Counts) {
    object[std::to_string(n)] = count;
  }
  return object;
}

TJson SpreadToJson(const TSimulationSpread& Spread) {
  return TJson{{"median", Spread.Median}, {"p90", Spread.Percentile90}, {"max", Spread.Max}};
}

TJson ReplayToJson(const std::optional<TGameReplay>& Game) {
  if (!Game) {
    return nullptr;
  }
  return TJson{{"run", Game->Run}, {"seed", Game->Seed}, {"answers", Game->AnswerList()}};
}

void PrintJson(const std::string& QuestFile, const TSimulationReport& R) {
  TJson report;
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
  TJson locations = TJson::array();
  for (size_t i = 1; i < R.LocationNumbers.size(); ++i) {
    locations.push_back(TJson{{"slot", i},
                              {"number", R.LocationNumbers[i]},
                              {"games", R.LocationGames[i]},
                              {"visits", R.LocationVisits[i]}});
  }
  report["locations"] = locations;
  TJson paths = TJson::array();
  for (size_t j = 1; j < R.PathNumbers.size(); ++j) {
    paths.push_back(TJson{{"slot", j},
                          {"number", R.PathNumbers[j]},
                          {"games", R.PathGames[j]},
                          {"takes", R.PathTakes[j]}});
  }
  report["paths"] = paths;
  report["first_stuck"] = ReplayToJson(R.FirstStuck);
  report["first_cut_off"] = ReplayToJson(R.FirstCutOff);
  std::cout << report.dump(2, ' ', false, TJson::error_handler_t::replace) << '\n';
}

int RunSimulate(const std::vector<std::string>& Args) {
  std::optional<std::string> quest;
  TSimulationOptions options;
  bool haveRuns = false;
  bool json = false;
  for (size_t i = 0; i < Args.size(); ++i) {
    const std::string& arg = Args[i];
    if (arg == "--json") {
      json = true;
    } else if (arg == "--runs" || arg == "--seed" || arg == "--jobs" || arg == "--max-steps") {
      if (i + 1 >= Args.size()) {
        return Usage(arg + " needs a value");
      }
      const std::string& value = Args[++i];
      int64_t number = 0;
      if (arg == "--seed") {
        if (!ParseCount(value, 0, INT64_MAX, number)) {
          return Usage("bad seed '" + value + "'");
        }
        options.Seed = static_cast<uint64_t>(number);
      } else if (arg == "--runs") {
        if (!ParseCount(value, 1, 10000000, number)) {
          return Usage("--runs takes 1 to 10000000, not '" + value + "'");
        }
        options.Runs = number;
        haveRuns = true;
      } else if (arg == "--jobs") {
        if (!ParseCount(value, 1, 1024, number)) {
          return Usage("--jobs takes 1 to 1024, not '" + value + "'");
        }
        options.Jobs = static_cast<int32_t>(number);
      } else {
        if (!ParseCount(value, 1, 1000000, number)) {
          return Usage("--max-steps takes 1 to 1000000, not '" + value + "'");
        }
        options.MaxSteps = static_cast<int32_t>(number);
      }
    } else if (std::optional<std::string> problem = TakeQuestArgument(arg, quest)) {
      return Usage(*problem);
    }
  }
  if (!quest) {
    return Usage("no quest file");
  }
  if (!haveRuns) {
    return Usage("--runs is required");
  }

  // Progress only where someone watches it.
  const bool terminal = System::IsTerminal(stderr);
  if (terminal) {
    options.OnProgress = [](int64_t Done, int64_t Total) {
      std::fprintf(stderr, "\r%lld/%lld games", static_cast<long long>(Done),
                   static_cast<long long>(Total));
      std::fflush(stderr);
    };
  }
  try {
    LoadMessageTexts();
    auto game = std::make_unique<TGame>();
    game->LoadFromFile(*quest);
    const TSimulationReport report = SimulateQuest(*game, options);
    if (terminal) {
      std::fprintf(stderr, "\r\033[K");
    }
    if (json) {
      PrintJson(*quest, report);
    } else {
      PrintText(*quest, *game, report);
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

const TCliCommandRegistrar Registrar(
    {"simulate", "simulate QUEST.qm --runs N [--seed S] [--jobs J] [--max-steps M] [--json]",
     RunSimulate});

} // namespace
