#pragma once
// What a search over every state a quest's games can reach found: the
// report of `rozez-quest explore`, and what `rozez-quest map --explore`
// colours the map with.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A line of play to a state: the answer tokens ("start", "1" … "8") and the
// draw outcomes, in order, that `transcript --draws` replays to it.
struct ReportedLine {
  int32_t Location = 0; // the state's current location number
  std::vector<std::string> Answers;
  std::vector<int64_t> Draws;
};

struct ExploreReport {
  // Every draw fully branched and nothing left unexplored.
  bool Complete = false;
  // Some draw had more outcomes than the search branches into.
  bool Sampled = false;
  uint64_t States = 0;
  uint64_t Transitions = 0;
  double Seconds = 0;
  // States not yet explored when the search stopped (0 when it finished).
  uint64_t Unexplored = 0;
  // The estimated chance that two different states shared a fingerprint.
  double CollisionChance = 0;

  std::vector<int32_t> UnreachableLocations; // location numbers
  std::vector<int32_t> PathsNeverOffered;    // path indices of the quest
  std::vector<int32_t> PathsNeverOpen;       // path indices: offered only greyed

  struct EndingCounts {
    uint64_t Success = 0;
    uint64_t Failure = 0;
    uint64_t Death = 0;
  } Endings;

  std::optional<ReportedLine> ShortestSuccess;
  // One line per location (the shortest to any such state there); the
  // counts are of all such states.
  std::vector<ReportedLine> DeadEnds;
  std::vector<ReportedLine> NoWayOut;
  uint64_t DeadEndStates = 0;
  uint64_t NoWayOutStates = 0;

  // Only when Complete.
  std::optional<double> BestSuccessChance;
  std::optional<double> RandomSuccessChance;

  // Explored states at each location: element i is the location in slot i
  // of the quest (1-based; element 0 is unused).
  std::vector<uint64_t> StatesPerLocation;

  // Why the search stopped early: "" when it finished, else "max-states",
  // "max-memory" or "interrupted".
  std::string StoppedBy;
  // The longest shortest line: answers from the start to the deepest state.
  uint32_t Depth = 0;
  // Memory of the search: the visited set per state, and all of it.
  double VisitedBytesPerState = 0;
  uint64_t PeakBytes = 0;
};
