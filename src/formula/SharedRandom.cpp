#include "formula/SharedRandom.h"

#include <chrono>

void RandomGenerator::SeedFromClock() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  Seed(static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count()));
}

RandomGenerator& CurrentRandom() {
  thread_local RandomGenerator generator;
  return generator;
}
