#pragma once
// A game state as the search keeps it: a 64-bit fingerprint of what the
// rules play on from it, and a compact copy (parked in an arena of words)
// that a worker's game is set back to before each command.
//
// Fingerprinted: what a later command reads. The phase, the location, the
// pending action, the values, the passes, the text slots, the answers
// (path and whether enabled), a pending automatic path, the text in the
// story box (the next text of a turn waits for "Далее" only when it differs
// from it) and, during a continue wait, the suspended turn. Left out: what
// only records or shows: the story log, steps back, the history rows
// (no rule reads them: only a step back and a save do), the day count and
// the panel (both shown only, through the texts when at all), which
// parameters the panel shows, answer captions, and the generator.
#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "play/GameState.h"

class Quest;

uint64_t HashUnits(std::u16string_view Text);

// The texts of parked states, each kept once. Each thread of a search has
// its own, so that parking takes no lock; a text is kept once per thread.
class TextPool {
public:
  // Text's own copy in the pool; nullptr for the empty text.
  const std::u16string* Keep(const std::u16string& Text);
  uint64_t Bytes() const { return Held.load(std::memory_order_relaxed); }

private:
  std::unordered_set<std::u16string> Texts;
  std::atomic<uint64_t> Held{0};
};

class StateCodec {
public:
  // The passes and text slots of First are the base the parked ones are
  // told apart from (most of them never change).
  // A path of unlimited passes is told apart only by whether it has one
  // left (2e9 of them count down, which no game reaches the end of).
  // Text slots are told apart by the text they show next.
  StateCodec(const GameState& First, std::vector<bool> UnlimitedPaths, const Quest& Model);

  uint64_t Fingerprint(const GameState& Game) const;
  // Appends Game's parked copy to Arena.
  void Park(const GameState& Game, std::vector<uint32_t>& Arena, TextPool& Texts) const;
  // Sets Game to the parked copy at At; the word after it.
  const uint32_t* Unpark(const uint32_t* At, GameState& Game) const;

private:
  std::vector<int32_t> BasePasses;
  std::vector<int32_t> BaseNextText;
  std::vector<bool> Unlimited; // path j at j - 1
  // Location i at i - 1: for each next slot 0 .. 21, the slot whose text the
  // location shows from it (0: none, or the choice goes by formula).
  std::vector<std::array<uint8_t, 22>> ShownSlot;
};
