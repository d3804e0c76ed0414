#include "formula/SharedRandom.h"

int64_t RandomGenerator::Random(int64_t n) {
  State = State * 134775813u + 1u;
  if (n <= 0) {
    return 0;
  }
  const uint64_t range = n > 0xFFFFFFFFll ? 0xFFFFFFFFull : static_cast<uint64_t>(n);
  return static_cast<int64_t>((static_cast<uint64_t>(State) * range) >> 32);
}

RandomGenerator& CurrentRandom() {
  thread_local RandomGenerator generator;
  return generator;
}
