#pragma once
// The shared generator: a linear congruential generator whose sequence is
// part of the scripted-play contract, so that a seed replays a game exactly.
//
// Every draw of the system (ranges, text choice, path choice) goes through
// CurrentRandom(). Each thread has its own generator, so several games can
// run side by side, one per thread, without sharing state.
#include <cstdint>

class RandomGenerator {
public:
  void Seed(uint64_t seed) { State = static_cast<uint32_t>(seed); }
  // An integer 0 .. n-1 for 1 <= n <= 2^32-1, 0 for n <= 0. Always advances
  // the state exactly once, whatever n is. Larger n are passed as 2^32-1.
  int64_t Random(int64_t n);
  uint32_t GetState() const { return State; }
  void SetState(uint32_t state) { State = state; }

private:
  uint32_t State = 0;
};

// The calling thread's generator.
RandomGenerator& CurrentRandom();
