// Reading the JSON of "rozez-quest build": an object of many keys is read or
// refused in time linear in its size (a million keys well within 2 s; the
// parser's own key search once made that quadratic, minutes for a million).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "cli/QuestJson.h"
#include "quest/Quest.h"
#include "support/Exception.h"
#include "support/MessageText.h"

namespace {

// Keys "<Prefix>0" ... as one object; Repeat > 0 cycles them through
// "1".."Repeat" instead, so that every key is a slot given again.
std::string ObjectOfKeys(int64_t Count, const std::string& Value, int Repeat = 0) {
  std::string text = "{";
  for (int64_t k = 0; k < Count; ++k) {
    text += k == 0 ? "\"" : ",\"";
    text += Repeat > 0 ? std::to_string(k % Repeat + 1) : "k" + std::to_string(k);
    text += "\":" + Value;
  }
  return text + "}";
}

void ReadJson(benchmark::State& state, const std::string& Text, bool Refused) {
  LoadMessageTexts();
  auto game = std::make_unique<Quest>();
  for (auto _ : state) {
    bool refused = false;
    try {
      QuestFromJsonText("bench.json", Text, *game);
    } catch (const Exception&) {
      refused = true;
    }
    if (refused != Refused) {
      state.SkipWithError("the JSON was not read as expected");
      return;
    }
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(Text.size()));
  state.SetComplexityN(state.range(0));
}

// Unknown fields at the top level: refused at the first one, after parsing.
void ManyUnknownFields(benchmark::State& state) {
  ReadJson(state, ObjectOfKeys(state.range(0), "0"), true);
}
BENCHMARK(ManyUnknownFields)
    ->RangeMultiplier(4)
    ->Range(1 << 14, 1 << 20)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// Slots of a table given again and again: read, the last one of each wins.
void ManyRepeatedSlots(benchmark::State& state) {
  ReadJson(state,
           "{\"Parameters\":" + ObjectOfKeys(state.range(0), "{\"Max\":5}", Quest::ParameterCount) +
               "}",
           false);
}
BENCHMARK(ManyRepeatedSlots)
    ->RangeMultiplier(4)
    ->Range(1 << 14, 1 << 20)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// Slots beyond the table's 400 locations: refused at slot 401.
void ManyLocationSlots(benchmark::State& state) {
  std::string slots = "{";
  for (int64_t k = 1; k <= state.range(0); ++k) {
    slots += (k == 1 ? "\"" : ",\"") + std::to_string(k) + "\":{}";
  }
  ReadJson(state, "{\"Locations\":" + slots + "}}", true);
}
BENCHMARK(ManyLocationSlots)
    ->RangeMultiplier(4)
    ->Range(1 << 14, 1 << 20)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

} // namespace
