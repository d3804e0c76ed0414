#pragma once
// The shared generator: a linear congruential generator whose sequence is
// part of the scripted-play contract, so that a seed replays a game exactly.
//
// Every draw of the system (ranges, text choice, path choice) goes through
// CurrentRandom(). Each thread has its own generator, so several games can
// run side by side, one per thread, without sharing state.
//
// A generator may carry a hook that decides its draws instead: scripted
// draws (`transcript --draws`) and the search over every outcome of a draw
// (explore). A plain game has none and pays one test of a pointer.
#include <cstdint>

// Which raw values of a draw play on alike, as the site that draws knows:
// class k holds Starts[k] .. Starts[k + 1] - 1, the last class running to
// the end. Without Starts every value is a class of its own.
struct DrawClasses {
  const int64_t* Starts = nullptr;
  int32_t Count = 0;
};

class DrawHook {
public:
  virtual ~DrawHook() = default;
  // The raw value 0 .. N-1 a draw of N >= 2 values takes; Drawn is what the
  // generator itself drew.
  virtual int64_t Take(int64_t N, int64_t Drawn, const DrawClasses& Classes) = 0;
  // Whether the hook branches on whole outcomes (a formula's result, a
  // location's text) rather than on raw values; such a hook takes the calls
  // below too.
  virtual bool BranchesOnOutcomes() const { return false; }
  // One of Count outcomes, outcome k with probability Shares[k]: the one
  // the game takes. Partial: the outcomes are a sample of those possible.
  virtual int32_t ChooseOutcome(const double* Shares, int32_t Count, bool Partial) {
    (void)Shares;
    (void)Count;
    (void)Partial;
    return 0;
  }
  // A raw value the game drew for the outcome chosen, for the record of the
  // line that replays it.
  virtual void Note(int64_t Raw) { (void)Raw; }

  // Above 0 while the draws change nothing the rules go by: inserts in
  // texts, which only show, and a probe whose outcome cannot matter.
  int32_t Idle = 0;
};

class RandomGenerator {
public:
  void Seed(uint64_t seed) { State = static_cast<uint32_t>(seed); }
  // An integer 0 .. n-1 for 1 <= n <= 2^32-1, 0 for n <= 0. Always advances
  // the state exactly once, whatever n is. Larger n are passed as 2^32-1.
  int64_t Random(int64_t n) { return Random(n, DrawClasses{}); }
  // The same, the site saying which values play on alike (read only by a hook).
  int64_t Random(int64_t n, const DrawClasses& Classes) {
    State = State * 134775813u + 1u;
    if (n <= 0) {
      return 0;
    }
    const uint64_t range = n > 0xFFFFFFFFll ? 0xFFFFFFFFull : static_cast<uint64_t>(n);
    const int64_t drawn = static_cast<int64_t>((static_cast<uint64_t>(State) * range) >> 32);
    if (Hook != nullptr && range > 1) [[unlikely]] {
      return Hook->Take(static_cast<int64_t>(range), drawn, Classes);
    }
    return drawn;
  }
  uint32_t GetState() const { return State; }
  void SetState(uint32_t state) { State = state; }

  // The hook that decides the draws from now on; nullptr for none.
  void SetHook(DrawHook* NewHook) { Hook = NewHook; }
  DrawHook* Hooked() const { return Hook; }
  // The hook when it branches on whole outcomes, nullptr otherwise.
  DrawHook* Brancher() const {
    return Hook != nullptr && Hook->BranchesOnOutcomes() ? Hook : nullptr;
  }

private:
  uint32_t State = 0;
  DrawHook* Hook = nullptr;
};

// Draws that change nothing the rules go by, while it lives.
class IdleDraws {
public:
  explicit IdleDraws(RandomGenerator& Random) : Hook(Random.Hooked()) {
    if (Hook != nullptr) {
      ++Hook->Idle;
    }
  }
  ~IdleDraws() {
    if (Hook != nullptr) {
      --Hook->Idle;
    }
  }
  IdleDraws(const IdleDraws&) = delete;
  IdleDraws& operator=(const IdleDraws&) = delete;

private:
  DrawHook* Hook;
};

// The calling thread's generator.
RandomGenerator& CurrentRandom();
