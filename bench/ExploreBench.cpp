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
#include "support/CodePage.h"
#include "support/MessageText.h"

namespace {

std::u16string Wide(const std::string& Text) {
  return AnsiToWide(Text);
}

// The maximal quest of PlayBench, built in memory.
std::shared_ptr<const CompiledQuest> MaximalQuest() {
  auto game = std::make_shared<Quest>();
  for (int32_t i = 1; i <= 48; ++i) {
    Parameter& p = game->Parameters[i];
    p.Active = 1;
    p.Min = -100;
    p.Max = 100;
    p.StartRange.Clear();
    p.StartRange.AddInterval(0, 10);
    p.ViewStrings[1].From = -100;
    p.ViewStrings[1].To = 100;
    p.ViewStrings[1].Text.Text = Wide("Параметр " + std::to_string(i) + ": <>");
  }
  for (int32_t n = 1; n <= 400; ++n) {
    const int32_t slot = ++game->LocationCount;
    game->Locations[slot] = std::make_unique<Location>();
    Location& location = *game->Locations[slot];
    location.Number = n;
    const std::string text = "Место " + std::to_string(n) + ", [p1] и {[p2]+1}";
    location.Texts[1].Text = Wide(text);
    location.Texts[2].Text = Wide(text + " (again, [p3])");
    location.IsStart = n == 1 ? 1 : 0;
    location.IsSuccess = n == 400 ? 1 : 0;
    location.Deltas[n % 48 + 1].Amount = 1;
  }
  for (int32_t n = 1; game->PathCount < 1200; n = n % 399 + 1) {
    const int32_t k = game->PathCount % 3;
    const int32_t slot = ++game->PathCount;
    game->Paths[slot] = std::make_unique<Path>(slot, (n * 7 + k * 13) % 400 + 1, n);
    Path& path = *game->Paths[slot];
    path.AnswerText.Text = Wide("Ответ " + std::to_string(k + 1));
    path.PassLimit = 0;
    path.Condition.Text = Wide("[p" + std::to_string(slot % 48 + 1) + "] >= 0 and [1..3] > 0");
    for (int32_t i = 1; i <= 48; ++i) {
      path.Deltas[i].GateMin = -1000;
      path.Deltas[i].GateMax = 1000;
    }
    path.Deltas[slot % 48 + 1].Amount = slot % 2 == 0 ? 1 : -1;
  }
  return std::make_shared<const CompiledQuest>(game);
}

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
  static const auto maximal = MaximalQuest();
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
