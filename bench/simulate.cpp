// Random play of 10,000 games of a generated quest of the largest size the
// format allows (400 locations, 1200 paths, 48 parameters), over 1, 2, 4, ...
// threads: games per second, per core, and how that scales with the threads.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <exception>
#include <memory>
#include <string>
#include <thread>

#include "play/QuestSimulation.h"
#include "quest/Quest.h"
#include "quest/QuestStream.h"
#include "quest/QuestWriter.h"
#include "support/CodePage.h"
#include "support/MessageText.h"

namespace {

constexpr int64_t Games = 10000;

std::u16string Wide(const std::string& text) {
  return AnsiToWide(text);
}

// Locations 1..396 ordinary, 397 and 398 failures, 399 and 400 successes;
// three answers out of every ordinary location, each with a condition and
// a change; parameter 1 is the time left, one less on every path, and the
// game fails when it runs out, so every game ends within 60 steps.
std::unique_ptr<Quest> MaximalQuest() {
  auto game = std::make_unique<Quest>();
  for (int32_t i = 1; i <= Quest::ParameterCount; ++i) {
    Parameter& p = game->Parameters[i];
    p.Active = 1;
    p.Min = i == 1 ? 0 : -100;
    p.Max = 100;
    p.StartRange.Clear();
    if (i == 1) {
      p.StartRange.AddInterval(60, 60);
      p.CriticalKind = 1;
    } else {
      p.StartRange.AddInterval(0, 10);
    }
    p.ViewStrings[1].From = -100;
    p.ViewStrings[1].To = 100;
    p.ViewStrings[1].Text.Text = Wide("Параметр " + std::to_string(i) + ": <>");
  }
  for (int32_t n = 1; n <= Quest::MaxLocations; ++n) {
    const int32_t slot = ++game->LocationCount;
    game->Locations[slot] = std::make_unique<Location>();
    Location& location = *game->Locations[slot];
    location.Number = n;
    location.Texts[1].Text = Wide("Место " + std::to_string(n) + ", [p1] и {[p2]+1}");
    location.Texts[2].Text = Wide("Снова место " + std::to_string(n) + " ([p3])");
    location.IsStart = n == 1 ? 1 : 0;
    location.IsFail = n == 397 || n == 398 ? 1 : 0;
    location.IsSuccess = n >= 399 ? 1 : 0;
    location.Deltas[n % 47 + 2].Amount = 1;
  }
  for (int32_t n = 1; game->PathCount < Quest::MaxPaths; n = n % 396 + 1) {
    const int32_t slot = ++game->PathCount;
    const int32_t k = slot % 3;
    game->Paths[slot] = std::make_unique<Path>(slot, (n * 7 + k * 13) % 400 + 1, n);
    Path& path = *game->Paths[slot];
    path.AnswerText.Text =
        Wide("Ответ " + std::to_string(k + 1) + " ({[p" + std::to_string(slot % 48 + 1) + "]})");
    path.PassLimit = 0;
    path.Condition.Text = Wide("[p" + std::to_string(slot % 47 + 2) + "] >= -50 and [1..3] > 0");
    for (int32_t i = 1; i <= Quest::ParameterCount; ++i) {
      path.Deltas[i].GateMin = -1000;
      path.Deltas[i].GateMax = 1000;
    }
    path.Deltas[slot % 47 + 2].Amount = slot % 2 == 0 ? 1 : -1;
    // A path's change ends the game at once at the critical end; a
    // location's would wait while a way out is open.
    path.Deltas[1].Amount = -1;
  }
  // As the player reads it.
  auto loaded = std::make_unique<Quest>();
  QuestReader reader("maximal.qm", WriteQuest(*game));
  loaded->LoadFromReader(reader);
  return loaded;
}

const Quest& SharedQuest() {
  static const std::unique_ptr<Quest> quest = [] {
    LoadMessageTexts();
    return MaximalQuest();
  }();
  return *quest;
}

void BM_Simulate10000Games(benchmark::State& state) {
  const int32_t jobs = static_cast<int32_t>(state.range(0));
  SimulationOptions options;
  options.Runs = Games;
  options.Seed = 2026;
  options.Jobs = jobs;
  int64_t steps = 0;
  for (auto _ : state) {
    const SimulationReport report = SimulateQuest(SharedQuest(), options);
    for (const SimulatedGame& game : report.Games) {
      steps += game.Steps;
    }
    benchmark::DoNotOptimize(report.Successes);
  }
  const double games = static_cast<double>(Games * state.iterations());
  state.counters["games/s"] = benchmark::Counter(games, benchmark::Counter::kIsRate);
  state.counters["games/s/core"] = benchmark::Counter(games / jobs, benchmark::Counter::kIsRate);
  state.counters["steps/game"] = static_cast<double>(steps) / games;
  state.counters["steps/s"] =
      benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsRate);
}

void Jobs(benchmark::internal::Benchmark* bench) {
  const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  for (int jobs = 1; jobs < cores; jobs *= 2) {
    bench->Arg(jobs);
  }
  bench->Arg(cores);
}

BENCHMARK(BM_Simulate10000Games)
    ->Apply(Jobs)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

// Random games of the bundled demo quest on one thread (the build puts
// demo.qm beside the programs; run from there).
void BM_SimulateDemoGames(benchmark::State& state) {
  LoadMessageTexts();
  auto demo = std::make_unique<Quest>();
  try {
    demo->LoadFromFile("demo.qm");
  } catch (const std::exception& error) {
    state.SkipWithError(error.what());
    return;
  }
  SimulationOptions options;
  options.Runs = 3000;
  options.Seed = 2026;
  options.Jobs = 1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(SimulateQuest(*demo, options).Successes);
  }
  state.counters["games/s"] = benchmark::Counter(
      static_cast<double>(options.Runs * state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SimulateDemoGames)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
