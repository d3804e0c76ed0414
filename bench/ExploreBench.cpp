// States explored a second, on 8 threads: the demo quest explored whole,
// and the generated maximal quest of PlayBench (400 locations, 1200 paths
// with a condition each, 48 parameters) up to a bound of states. The
// counters give states/s and the visited set's bytes per state.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "explore/Explore.h"
#include "explore/VisitedStates.h"
#include "play/CompiledQuest.h"
#include "quest/Quest.h"
#include "quests/MaximalQuest.h"
#include "support/CodePage.h"
#include "support/MessageText.h"

namespace {

void Run(benchmark::State& State, const std::shared_ptr<const CompiledQuest>& Quest,
         uint64_t MaxStates) {
  ExploreOptions options;
  options.Jobs = 8;
  options.MaxStates = MaxStates;
  uint64_t states = 0;
  double seconds = 0;
  double bytes = 0;
  for (auto _ : State) {
    const ExploreReport report = ExploreQuest(Quest, options);
    states += report.States;
    seconds += report.Seconds;
    bytes = report.VisitedBytesPerState;
  }
  State.counters["states/s"] = double(states) / seconds;
  State.counters["visited_bytes/state"] = bytes;
}

void BM_ExploreDemo(benchmark::State& State) {
  LoadMessageTexts();
  static const auto demo = [] {
    auto game = std::make_shared<Quest>();
    game->LoadFromFile("demo.qm");
    return std::make_shared<const CompiledQuest>(game);
  }();
  Run(State, demo, 100'000'000);
}
BENCHMARK(BM_ExploreDemo)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ExploreMaximalQuest(benchmark::State& State) {
  LoadMessageTexts();
  static const auto maximal =
      std::make_shared<const CompiledQuest>(std::shared_ptr<const Quest>(MakeMaximalQuest(false)));
  Run(State, maximal, 2'000'000);
}
BENCHMARK(BM_ExploreMaximalQuest)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The visited set alone, filled with a given number of fingerprints: its
// memory per state at every size, not only at the sizes of the quests.
void BM_VisitedSet(benchmark::State& State) {
  const auto count = static_cast<uint64_t>(State.range(0));
  double bytes = 0;
  for (auto _ : State) {
    VisitedStates visited;
    uint64_t key = 0x243F6A8885A308D3ull;
    for (uint64_t n = 0; n < count; ++n) {
      key = key * 6364136223846793005ull + 1442695040888963407ull;
      visited.Insert((key ^ (key >> 29)) | 1);
    }
    bytes = double(visited.Bytes()) / double(visited.Count());
  }
  State.counters["inserts/s"] =
      benchmark::Counter(double(count), benchmark::Counter::kIsIterationInvariantRate);
  State.counters["visited_bytes/state"] = bytes;
}
BENCHMARK(BM_VisitedSet)
    ->Arg(10'000)
    ->Arg(162'000)
    ->Arg(1'000'000)
    ->Arg(3'000'000)
    ->Arg(10'000'000)
    ->Arg(30'000'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace
