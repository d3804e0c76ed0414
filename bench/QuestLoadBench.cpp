// Loading a quest of the largest size the format allows (48 parameters,
// 400 locations and 1200 paths, every one with its 48 changes) from memory,
// with the compiled form play builds from it, and a whole copy of it (which
// the player no longer makes).
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "play/CompiledQuest.h"
#include "quest/Quest.h"
#include "quest/QuestStream.h"
#include "quest/QuestWriter.h"
#include "support/CodePage.h"
#include "support/MessageText.h"

// Every allocation of the process is counted, so that a load reports how
// many it makes. The compiler cannot see that this delete pairs with this new.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
std::atomic<int64_t> AllocationCount{0};

void* operator new(std::size_t Size) {
  AllocationCount.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(Size == 0 ? 1 : Size)) {
    return p;
  }
  throw std::bad_alloc();
}
void operator delete(void* P) noexcept {
  std::free(P);
}
void operator delete(void* P, std::size_t) noexcept {
  std::free(P);
}

namespace {

std::vector<uint8_t> LargestQuest() {
  LoadMessageTexts();
  auto game = std::make_unique<Quest>();
  for (int32_t i = 1; i <= Quest::ParameterCount; ++i) {
    game->Parameters[i].Active = 1;
    game->Parameters[i].Max = 100;
  }
  for (int32_t slot = 1; slot <= Quest::MaxLocations; ++slot) {
    game->Locations[slot] = std::make_unique<Location>();
    Location& location = *game->Locations[slot];
    location.Number = slot;
    for (int32_t t = 1; t <= Location::TextCount; ++t) {
      location.Texts[t].Text = AnsiToWide("Location " + std::to_string(slot) + ", text " +
                                          std::to_string(t) + ": [p1] and <Ranger>.");
    }
    location.Deltas[1].Amount = 1;
  }
  game->LocationCount = Quest::MaxLocations;
  for (int32_t slot = 1; slot <= Quest::MaxPaths; ++slot) {
    game->Paths[slot] = std::make_unique<Path>(slot, slot % 400 + 1, (slot - 1) % 400 + 1);
    Path& path = *game->Paths[slot];
    path.AnswerText.Text = AnsiToWide("Answer " + std::to_string(slot));
    path.Condition.Text = u"[p1] > 0";
    path.Deltas[2].ValueGate.Add(3);
  }
  game->PathCount = Quest::MaxPaths;
  return WriteQuest(*game);
}

void BM_LoadLargestQuest(benchmark::State& state) {
  const std::vector<uint8_t> bytes = LargestQuest();
  auto game = std::make_unique<Quest>();
  for (auto _ : state) {
    QuestReader reader("largest.qm", bytes);
    game->LoadFromReader(reader);
    benchmark::DoNotOptimize(game->PathCount);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_LoadLargestQuest)->Unit(benchmark::kMillisecond);

// What a load costs the player: the read and the compiled form for play.
void BM_LoadAndCompileLargestQuest(benchmark::State& state) {
  const std::vector<uint8_t> bytes = LargestQuest();
  auto game = std::make_shared<Quest>();
  for (auto _ : state) {
    QuestReader reader("largest.qm", bytes);
    game->LoadFromReader(reader);
    const CompiledQuest compiled(game);
    benchmark::DoNotOptimize(compiled.PathsFrom(1).size());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_LoadAndCompileLargestQuest)->Unit(benchmark::kMillisecond);

// What the player does on opening a file: a new quest read and compiled.
// Reports the allocations of one load and the heap the loaded and compiled
// quest holds (in MB); taking it down again is not timed.
void BM_FirstLoadAndCompileLargestQuest(benchmark::State& state) {
  const std::vector<uint8_t> bytes = LargestQuest();
  int64_t allocations = 0;
  double heldBytes = 0;
  for (auto _ : state) {
    const int64_t allocationsBefore = AllocationCount.load(std::memory_order_relaxed);
    const size_t heapBefore = mallinfo2().uordblks;
    auto game = std::make_shared<Quest>();
    QuestReader reader("largest.qm", bytes);
    game->LoadFromReader(reader);
    auto compiled = std::make_unique<const CompiledQuest>(game);
    benchmark::DoNotOptimize(compiled->PathsFrom(1).size());
    allocations = AllocationCount.load(std::memory_order_relaxed) - allocationsBefore;
    state.PauseTiming();
    // The reader's copy of the file goes with the reader; the rest stays.
    heldBytes = static_cast<double>(mallinfo2().uordblks - heapBefore) - bytes.size();
    compiled.reset();
    game.reset();
    state.ResumeTiming();
  }
  state.counters["allocations"] = static_cast<double>(allocations);
  state.counters["held_MB"] = heldBytes / (1024.0 * 1024.0);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_FirstLoadAndCompileLargestQuest)->Unit(benchmark::kMillisecond);

void BM_CopyLargestQuest(benchmark::State& state) {
  const std::vector<uint8_t> bytes = LargestQuest();
  auto loaded = std::make_unique<Quest>();
  QuestReader reader("largest.qm", bytes);
  loaded->LoadFromReader(reader);
  auto game = std::make_unique<Quest>();
  for (auto _ : state) {
    game->CopyFrom(*loaded);
    benchmark::DoNotOptimize(game->PathCount);
  }
}
BENCHMARK(BM_CopyLargestQuest)->Unit(benchmark::kMillisecond);

} // namespace
