// A quest whose start location has one huge text (1, 4 and 16 million UTF-16
// units; the largest is a 32 MB file): loading it from the file, and from the
// load to the first screen. Time should grow linearly, at 50 MB/s of text or
// better; the counters give the peak of heap memory per byte of the file.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <string>

#include "app/Headless.h"
#include "app/PlayerWindow.h"
#include "play/CompiledQuest.h"
#include "quest/Quest.h"
#include "quest/QuestStream.h"
#include "quest/QuestWriter.h"
#include "support/CodePage.h"
#include "support/MessageText.h"

// Every allocation of this program is counted, so that a benchmark can
// report the most heap memory its work held at once.
namespace {
std::atomic<size_t> HeapInUse = 0;
std::atomic<size_t> HeapPeak = 0;

void* CountedAllocation(size_t size) {
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) {
    throw std::bad_alloc();
  }
  const size_t now = HeapInUse += malloc_usable_size(block);
  size_t peak = HeapPeak.load();
  while (now > peak && !HeapPeak.compare_exchange_weak(peak, now)) {
  }
  return block;
}

void CountedRelease(void* block) {
  if (block != nullptr) {
    HeapInUse -= malloc_usable_size(block);
    std::free(block);
  }
}
} // namespace

void* operator new(size_t size) {
  return CountedAllocation(size);
}
void* operator new[](size_t size) {
  return CountedAllocation(size);
}
void operator delete(void* block) noexcept {
  CountedRelease(block);
}
void operator delete[](void* block) noexcept {
  CountedRelease(block);
}
void operator delete(void* block, size_t) noexcept {
  CountedRelease(block);
}
void operator delete[](void* block, size_t) noexcept {
  CountedRelease(block);
}

namespace {

// The start location's text: ordinary prose with a parameter and a tag now
// and then, Units UTF-16 units long.
std::string MakeQuest(int64_t Units) {
  LoadMessageTexts();
  auto game = std::make_unique<Quest>();
  game->Parameters[1].Active = 1;
  game->Parameters[1].Max = 100;
  const std::u16string piece = u"Дорога уходит за холмы, <Ranger> идёт дальше. ";
  std::u16string text;
  text.reserve(static_cast<size_t>(Units) + piece.size());
  while (text.size() < static_cast<size_t>(Units)) {
    text += piece;
  }
  text.resize(static_cast<size_t>(Units));
  for (int32_t number : {1, 2}) {
    const int32_t slot = ++game->LocationCount;
    game->Locations[slot] = std::make_unique<Location>();
    game->Locations[slot]->Number = number;
  }
  game->Locations[1]->IsStart = 1;
  game->Locations[1]->Texts[1].Text = std::move(text);
  game->Locations[2]->IsSuccess = 1;
  game->Locations[2]->Texts[1].Text = u"Конец пути";
  game->PathCount = 1;
  game->Paths[1] = std::make_unique<Path>(1, 2, 1);
  game->Paths[1]->AnswerText.Text = u"Дальше";
  // A folder of its own: the load remembers the folder and sweeps it for
  // stale temporaries, which in a crowded temp folder would be timed too.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("rozez-bench-text-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const std::string file = (folder / (std::to_string(Units) + ".qm")).string();
  SaveQuestToFile(*game, file);
  return file;
}

void ReportMemory(benchmark::State& State, size_t Before, uint64_t FileSize) {
  State.counters["peak_heap_per_file_byte"] =
      static_cast<double>(HeapPeak.load() - Before) / static_cast<double>(FileSize);
  State.SetBytesProcessed(static_cast<int64_t>(State.iterations() * FileSize));
}

// The folder MakeQuest made, once the benchmark has removed what it put there.
void RemoveQuestFolder(const std::string& file) {
  std::error_code ignored;
  std::filesystem::remove(std::filesystem::path(file).parent_path(), ignored);
}

// Reading the file, the quest model built from it and its compiled form:
// what loading a quest in the window does.
void BM_LoadLargeText(benchmark::State& state) {
  const std::string file = MakeQuest(state.range(0));
  const uint64_t size = std::filesystem::file_size(file);
  const size_t before = HeapInUse.load();
  HeapPeak = before;
  for (auto _ : state) {
    auto loaded = std::make_shared<Quest>();
    QuestReader reader(file, ReadWholeFile(file));
    loaded->LoadFromReader(reader);
    const CompiledQuest compiled(loaded);
    benchmark::DoNotOptimize(compiled.LocationIndex(1));
  }
  ReportMemory(state, before, size);
  std::filesystem::remove(file);
  RemoveQuestFolder(file);
}
BENCHMARK(BM_LoadLargeText)
    ->Arg(1 << 20)
    ->Arg(4 << 20)
    ->Arg(16 << 20)
    ->Unit(benchmark::kMillisecond);

// From choosing the file in the window to the start location on screen:
// the load above, then the text substituted and shown.
void BM_LoadToFirstScreenOfLargeText(benchmark::State& state) {
  const std::string file = MakeQuest(state.range(0));
  const uint64_t size = std::filesystem::file_size(file);
  const size_t before = HeapInUse.load();
  HeapPeak = before;
  for (auto _ : state) {
    HeadlessPlatform platform;
    auto form = std::make_unique<PlayerWindow>(platform, 12345);
    form->SetPathConfigFile(file + ".cfg");
    platform.Window().Show();
    platform.OpenDialogAnswer = file;
    platform.Click(form->Controls().LoadButton);
    platform.InputAnswer = "Bench";
    platform.Click(form->Controls().StartButton);
    benchmark::DoNotOptimize(form->Controls().AnswerLabels[1]->Visible());
  }
  ReportMemory(state, before, size);
  std::filesystem::remove(file);
  std::filesystem::remove(file + ".cfg");
  RemoveQuestFolder(file);
}
BENCHMARK(BM_LoadToFirstScreenOfLargeText)
    ->Arg(1 << 20)
    ->Arg(4 << 20)
    ->Arg(16 << 20)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace
