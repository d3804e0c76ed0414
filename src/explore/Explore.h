#pragma once
// A search over every state the games of a quest can reach: every answer
// of every state, every outcome of every draw the rules make, each state
// explored once. Breadth first, so that the line found to each state is a
// shortest one; the frontier of each depth is shared out among threads.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "explore/ExploreReport.h"

class CompiledQuest;

struct ExploreOptions {
  // What the name box answers; the quest's own name without.
  std::optional<std::string> Name;
  // Outcome classes of one draw explored at most; beyond, a sample.
  int32_t MaxOutcomes = 16;
  uint64_t MaxStates = 100'000'000;
  uint64_t MaxMemory = 0; // bytes; 0: no bound
  int32_t Jobs = 0;       // threads; 0: one per core
  // Lines listed under dead ends and no way out at most (one per location).
  int32_t MaxLines = 100;
};

struct ExploreProgress {
  uint64_t States = 0;
  uint64_t Frontier = 0;
  uint64_t Bytes = 0;
  double Seconds = 0;
};

// Explores Quest (MessageTexts loaded). Progress is called on the calling
// thread about five times a second; Stop, when set, ends the search as soon
// as the states being expanded are done. Raises Exception when no game can
// start (no start location, or several).
ExploreReport ExploreQuest(std::shared_ptr<const CompiledQuest> Quest,
                           const ExploreOptions& Options,
                           const std::function<void(const ExploreProgress&)>& Progress = {},
                           const std::atomic<bool>* Stop = nullptr);
