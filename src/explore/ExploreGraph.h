#pragma once
// The graph a search explored, kept compact for the analyses after it:
// per state its parent line step, kind and location (14 bytes), per
// transition its target, answer and probability (13 bytes), the outgoing
// transitions of each state together (8 bytes per state).
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "explore/ExploreReport.h"
#include "play/GameState.h"

class CompiledQuest;

constexpr uint32_t NoState = std::numeric_limits<uint32_t>::max();

enum class StateKind : uint8_t { Open, Success, Failure, Death, DeadEnd };

// A state as its finder records it: the answer and the leaf of that
// command's draw tree that led to it from Parent (NoState: the start).
struct StateRecord {
  uint32_t Id;
  uint32_t Parent;
  uint32_t Leaf;
  int32_t Location; // number
  uint8_t Answer;
  StateKind Kind;
};

struct EdgeRecord {
  uint32_t From;
  uint32_t To;
  double Share;
  uint8_t Answer;
};

class ExploreGraph {
public:
  explicit ExploreGraph(uint64_t States);

  void AddStates(const std::vector<StateRecord>& Records);
  // Takes the edges (the buffers are emptied), grouped by the state they
  // leave, in the order each state's finder recorded them.
  void SetEdges(const std::vector<std::vector<EdgeRecord>*>& Buffers);
  void MarkUnexplored(const std::vector<uint32_t>& Ids);

  uint64_t EdgeCount() const { return To.size() + RootTo.size(); }
  // The graph's memory and what the analyses add to it.
  uint64_t Bytes() const;
  static uint64_t BytesFor(uint64_t States, uint64_t Edges);
  void CountLocations(const CompiledQuest& Quest, std::vector<uint64_t>& PerLocation) const;
  // Endings, dead ends, no way out, and with Report.Complete the chances.
  void Analyse(ExploreReport& Report, int32_t MaxLines);

  // The line to state Id: each step's answer (0: the start) and leaf.
  struct Step {
    uint8_t Answer;
    uint32_t Leaf;
  };
  std::vector<Step> LineTo(uint32_t Id) const;

  // What Analyse chose to report, by state number.
  uint32_t ShortestSuccess = NoState;
  std::vector<uint32_t> DeadEnds;
  std::vector<uint32_t> NoWayOut;

private:
  std::vector<uint32_t> OneAtEachLocation(const std::vector<uint8_t>& Chosen, int32_t MaxLines,
                                          uint64_t& Count) const;
  // Back: the states before each state, BackOffsets[s] .. BackOffsets[s + 1].
  double SuccessChance(bool Best, const std::vector<uint64_t>& BackOffsets,
                       const std::vector<uint32_t>& Back) const;

  std::vector<uint32_t> Parent;
  std::vector<uint32_t> Leaf;
  std::vector<int32_t> Location;
  std::vector<uint8_t> Answer;
  std::vector<StateKind> Kind;
  std::vector<uint8_t> Unexplored;
  std::vector<uint64_t> Offsets; // edges of state s: Offsets[s] .. Offsets[s + 1]
  std::vector<uint32_t> To;
  std::vector<uint8_t> EdgeAnswer;
  std::vector<double> Share;
  std::vector<uint32_t> RootTo; // the outcomes of the start
  std::vector<double> RootShare;
};

// Replays lines of the graph to fill in their answers and draws.
class LineBuilder {
public:
  LineBuilder(std::shared_ptr<const CompiledQuest> Quest, const GameState& Fresh,
              int32_t MaxOutcomes, const ExploreGraph& Graph);
  ~LineBuilder();
  void Fill(ExploreReport& Report);
  ReportedLine Line(uint32_t Id);

private:
  struct Replayer;
  std::unique_ptr<Replayer> Play;
  const ExploreGraph& Graph;
};
