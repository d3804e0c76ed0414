// The map of the maximal quest (400 locations, 1200 paths): its dot text,
// the layout with each drawing, and the layout of the same quest tangled. A map of any quest must
// be drawn within 10 s.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "map/MapDrawing.h"
#include "map/QuestMap.h"
#include "quests/MaximalQuest.h"
#include "support/MessageText.h"

namespace {

const Quest& TheMaximalQuest() {
  static const std::unique_ptr<Quest> game = [] {
    LoadMessageTexts();
    return MakeMaximalQuest(false);
  }();
  return *game;
}

// The same locations and paths linked at random: the tangle that makes a
// layout slowest.
const Quest& TangledQuest() {
  static const std::unique_ptr<Quest> game = [] {
    LoadMessageTexts();
    std::unique_ptr<Quest> tangled = MakeMaximalQuest(false);
    uint32_t draw = 12345;
    for (int32_t j = 1; j <= tangled->PathsInUse(); ++j) {
      draw = draw * 1103515245u + 12345u;
      tangled->Paths[j]->FromLocation = static_cast<int32_t>(draw >> 8) % 400 + 1;
      draw = draw * 1103515245u + 12345u;
      tangled->Paths[j]->ToLocation = static_cast<int32_t>(draw >> 8) % 400 + 1;
    }
    return tangled;
  }();
  return *game;
}

void BM_MapDotText(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(QuestMapDot(TheMaximalQuest(), nullptr));
  }
}
BENCHMARK(BM_MapDotText)->Unit(benchmark::kMillisecond);

void BM_MapDrawn(benchmark::State& state, const Quest& (*Game)(), MapFormat Format) {
  if (!MapDrawingAvailable()) {
    state.SkipWithError("this build cannot draw maps");
    return;
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(DrawMap(QuestMapDot(Game(), nullptr), Format));
  }
}
BENCHMARK_CAPTURE(BM_MapDrawn, Svg, TheMaximalQuest, MapFormat::Svg)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_MapDrawn, Png, TheMaximalQuest, MapFormat::Png)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_MapDrawn, TangledSvg, TangledQuest, MapFormat::Svg)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace
