/*
 * Stores the finished search as flat arrays indexed by state number, and draws the endings, dead
 * ends, traps and success chances from them. AddStates and SetEdges must fill the arrays, and
 * MarkUnexplored must run, before Analyse, which walks the transitions backwards and keeps the
 * numbers of the states worth reporting. LineBuilder comes last: it follows the parents of those
 * states back to the start and replays each line through a StateExpander to recover its answers
 * and draws.
 */
#include "explore/ExploreGraph.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <thread>

#include "explore/StateExpander.h"
#include "play/CompiledQuest.h"

// State numbers index every array directly, so each must be below States.
ExploreGraph::ExploreGraph(uint64_t States)
    : Parent(States, NoState), Leaf(States, 0), Location(States, 0), Answer(States, 0),
      Kind(States, StateKind::Open), Unexplored(States, 0) {}

void ExploreGraph::AddStates(const std::vector<StateRecord>& Records) {
  for (const StateRecord& record : Records) {
    Parent[record.Id] = record.Parent;
    Leaf[record.Id] = record.Leaf;
    Location[record.Id] = record.Location;
    Answer[record.Id] = record.Answer;
    Kind[record.Id] = record.Kind;
  }
}

// A counting sort by source state. For three states with edges leaving 0, 0 and 2, the counts
// become offsets 0, 2, 2, 3: state 0 owns edges 0 and 1, state 1 none, state 2 edge 2. Edges of
// one state keep their recorded order, which SuccessChance needs to find those of one answer side
// by side.
void ExploreGraph::SetEdges(const std::vector<std::vector<EdgeRecord>*>& Buffers) {
  const size_t states = Parent.size();
  Offsets.assign(states + 1, 0);
  for (const auto* buffer : Buffers) {
    for (const EdgeRecord& edge : *buffer) {
      if (edge.From != NoState) {
        // Counting one slot further on makes the running sum below yield where each state's edges
        // begin.
        ++Offsets[edge.From + 1];
      }
    }
  }
  for (size_t s = 0; s < states; ++s) {
    Offsets[s + 1] += Offsets[s];
  }
  To.resize(Offsets[states]);
  EdgeAnswer.resize(To.size());
  Share.resize(To.size());
  // The next free slot of each state; a copy, because Offsets itself must keep the beginnings.
  std::vector<uint64_t> at(Offsets.begin(), Offsets.end() - 1);
  for (auto* buffer : Buffers) {
    for (const EdgeRecord& edge : *buffer) {
      if (edge.From == NoState) {
        // Outcomes of the start leave no state, so they are kept apart and enter only the final
        // chance.
        RootTo.push_back(edge.To);
        RootShare.push_back(edge.Share);
        continue;
      }
      const uint64_t e = at[edge.From]++;
      To[e] = edge.To;
      EdgeAnswer[e] = edge.Answer;
      Share[e] = edge.Share;
    }
    // Each buffer is freed as soon as it is copied, to keep the peak of memory down.
    std::vector<EdgeRecord>().swap(*buffer);
  }
}

void ExploreGraph::MarkUnexplored(const std::vector<uint32_t>& Ids) {
  for (const uint32_t id : Ids) {
    Unexplored[id] = 1;
  }
}

uint64_t ExploreGraph::Bytes() const {
  return BytesFor(Parent.size(), To.size());
}

uint64_t ExploreGraph::BytesFor(uint64_t States, uint64_t Edges) {
  // Per state its record and offset; the analyses' reversed offsets, marks
  // and the two chances' values and marks. Per edge its record and the
  // reversed edge.
  return States * ((4 + 4 + 4 + 1 + 1 + 1 + 8) + 8 + 3 + 2 * (8 + 1)) + Edges * ((4 + 1 + 8) + 4);
}

void ExploreGraph::CountLocations(const CompiledQuest& Quest,
                                  std::vector<uint64_t>& PerLocation) const {
  for (const int32_t number : Location) {
    const int32_t index = Quest.LocationIndex(number);
    if (index > 0 && index < static_cast<int32_t>(PerLocation.size())) {
      ++PerLocation[index];
    }
  }
}

// Count covers all chosen states, while the result is limited. If states 3 and 7 are at location 5
// and state 9 at location 2, Count is 3 and the result is 3 and 9; with MaxLines 1 it is just 3.
std::vector<uint32_t> ExploreGraph::OneAtEachLocation(const std::vector<uint8_t>& Chosen,
                                                      int32_t MaxLines, uint64_t& Count) const {
  // The states are numbered as found, level by level: the first one at a
  // location has a shortest line among them.
  std::vector<uint32_t> first;
  std::vector<int32_t> seen;
  Count = 0;
  for (uint32_t s = 0; s < Chosen.size(); ++s) {
    if (!Chosen[s]) {
      continue;
    }
    ++Count;
    if (std::find(seen.begin(), seen.end(), Location[s]) == seen.end() &&
        static_cast<int32_t>(first.size()) < MaxLines) {
      seen.push_back(Location[s]);
      first.push_back(s);
    }
  }
  return first;
}

// Meant to run once per report, since the ending counts are added to what Report already holds.
void ExploreGraph::Analyse(ExploreReport& Report, int32_t MaxLines) {
  const uint32_t states = static_cast<uint32_t>(Parent.size());
  std::vector<uint8_t> deadEnd(states, 0);
  for (uint32_t s = 0; s < states; ++s) {
    switch (Kind[s]) {
    case StateKind::Success:
      ++Report.Endings.Success;
      ShortestSuccess = std::min(ShortestSuccess, s);
      break;
    case StateKind::Failure:
      ++Report.Endings.Failure;
      break;
    case StateKind::Death:
      ++Report.Endings.Death;
      break;
    case StateKind::DeadEnd:
      deadEnd[s] = 1;
      break;
    case StateKind::Open:
      break;
    }
  }
  DeadEnds = OneAtEachLocation(deadEnd, MaxLines, Report.DeadEndStates);

  // Working back from every ending (and every state not explored, which
  // might lead to one) over the transitions reversed.
  std::vector<uint64_t> backOffsets(states + 1, 0);
  // The same counting sort as in SetEdges, now by target, so that back lists the states leading
  // into each state.
  for (const uint32_t to : To) {
    ++backOffsets[to + 1];
  }
  for (uint32_t s = 0; s < states; ++s) {
    backOffsets[s + 1] += backOffsets[s];
  }
  std::vector<uint32_t> back(To.size());
  {
    std::vector<uint64_t> at(backOffsets.begin(), backOffsets.end() - 1);
    for (uint32_t s = 0; s < states; ++s) {
      for (uint64_t e = Offsets[s]; e < Offsets[s + 1]; ++e) {
        back[at[To[e]]++] = s;
      }
    }
  }
  std::vector<uint8_t> canEnd(states, 0);
  std::vector<uint32_t> work;
  for (uint32_t s = 0; s < states; ++s) {
    // Endings start the walk. An unexplored state does too, so that a search cut short does not
    // report a trap it has not proved.
    if ((Kind[s] != StateKind::Open && Kind[s] != StateKind::DeadEnd) || Unexplored[s]) {
      canEnd[s] = 1;
      work.push_back(s);
    }
  }
  while (!work.empty()) {
    const uint32_t s = work.back();
    work.pop_back();
    for (uint64_t e = backOffsets[s]; e < backOffsets[s + 1]; ++e) {
      if (!canEnd[back[e]]) {
        // Marked before it is pushed, so each state enters the list once and loops in the graph
        // come to an end.
        canEnd[back[e]] = 1;
        work.push_back(back[e]);
      }
    }
  }
  std::vector<uint8_t> noWayOut(states, 0);
  for (uint32_t s = 0; s < states; ++s) {
    // Dead ends are left out because they have their own list, but an open state that leads only
    // to dead ends counts here, as do states going round a loop with no exit.
    noWayOut[s] = !canEnd[s] && Kind[s] == StateKind::Open;
  }
  NoWayOut = OneAtEachLocation(noWayOut, MaxLines, Report.NoWayOutStates);

  if (Report.Complete) {
    // The two chances are apart: one each on its own thread.
    double best = 0;
    // Both runs only read the graph and keep their own values. best belongs to the other thread
    // until the join.
    std::thread bestPlay([&] { best = SuccessChance(true, backOffsets, back); });
    Report.RandomSuccessChance = SuccessChance(false, backOffsets, back);
    bestPlay.join();
    Report.BestSuccessChance = best;
  }
}

double ExploreGraph::SuccessChance(bool Best, const std::vector<uint64_t>& BackOffsets,
                                   const std::vector<uint32_t>& Back) const {
  // Value iteration from 0 up: the chance to reach a success, with the
  // best answer or with every answer alike. States are swept last found
  // first, as lines mostly lead to states found later. A state none of
  // whose next states changed since it was last worked out would come out
  // the same to the last bit, and is passed over.
  const uint32_t states = static_cast<uint32_t>(Parent.size());
  std::vector<double> value(states, 0.0);
  std::vector<uint8_t> stale(states, 1);
  for (uint32_t s = 0; s < states; ++s) {
    value[s] = Kind[s] == StateKind::Success ? 1.0 : 0.0;
  }
  // Values are updated in place, so a sweep already uses those it has just worked out. A loop that
  // cannot reach a success stays at 0, since nothing in it ever rises. The number of sweeps is
  // capped in case the changes shrink very slowly.
  for (int sweep = 0; sweep < 100000; ++sweep) {
    double change = 0;
    for (uint32_t s = states; s-- > 0;) {
      if (Kind[s] != StateKind::Open || !stale[s]) {
        continue;
      }
      // Cleared before the work, so that a state leading to itself can mark itself again below.
      stale[s] = 0;
      double best = 0;
      double sum = 0;
      int32_t answers = 0;
      for (uint64_t e = Offsets[s]; e < Offsets[s + 1];) {
        const uint8_t answer = EdgeAnswer[e];
        double chance = 0;
        // Adds up the outcomes of one answer. If answer 1 succeeds in half its draws and answer 2
        // for certain, the chances are 0.5 and 1: the best play gets 1, the random one 0.75.
        for (; e < Offsets[s + 1] && EdgeAnswer[e] == answer; ++e) {
          chance += Share[e] * value[To[e]];
        }
        best = std::max(best, chance);
        sum += chance;
        ++answers;
      }
      const double updated = Best ? best : (answers > 0 ? sum / answers : 0.0);
      change = std::max(change, std::fabs(updated - value[s]));
      if (updated != value[s]) {
        // Earlier states marked here are still reached in this sweep; later ones wait for the
        // next.
        for (uint64_t e = BackOffsets[s]; e < BackOffsets[s + 1]; ++e) {
          stale[Back[e]] = 1;
        }
      }
      value[s] = updated;
    }
    if (change < 1e-15) {
      break;
    }
  }
  double chance = 0;
  for (size_t e = 0; e < RootTo.size(); ++e) {
    chance += RootShare[e] * value[RootTo[e]];
  }
  return chance;
}

// Ends because a parent was always found before its child, back to a state found from the start,
// whose parent is NoState. The steps are gathered backwards, hence the reversal.
std::vector<ExploreGraph::Step> ExploreGraph::LineTo(uint32_t Id) const {
  std::vector<Step> steps;
  for (uint32_t s = Id; s != NoState; s = Parent[s]) {
    steps.push_back({Answer[s], Leaf[s]});
  }
  std::reverse(steps.begin(), steps.end());
  return steps;
}

struct LineBuilder::Replayer {
  Replayer(std::shared_ptr<const CompiledQuest> Quest, const GameState& Fresh, int32_t MaxOutcomes)
      : Expander(std::move(Quest), Fresh, MaxOutcomes) {}
  StateExpander Expander;
  GameState At;
};

LineBuilder::LineBuilder(std::shared_ptr<const CompiledQuest> Quest, const GameState& Fresh,
                         int32_t MaxOutcomes, const ExploreGraph& Graph)
    : Play(std::make_unique<Replayer>(std::move(Quest), Fresh, MaxOutcomes)), Graph(Graph) {}

// Defined here, where Replayer is complete, as the unique_ptr's deleter requires.
LineBuilder::~LineBuilder() = default;

// Each step runs the command again and goes through its outcomes until the recorded leaf turns up.
// Returning true asks for the next outcome, false ends the step with Play->At on the state
// reached.
ReportedLine LineBuilder::Line(uint32_t Id) {
  ReportedLine line;
  for (const ExploreGraph::Step& step : Graph.LineTo(Id)) {
    auto take = [&](const GameState& After, double, uint32_t Leaf,
                    const std::vector<int64_t>& Draws) {
      if (Leaf != step.Leaf) {
        return true;
      }
      line.Draws.insert(line.Draws.end(), Draws.begin(), Draws.end());
      Play->At = After;
      return false;
    };
    if (step.Answer == 0) {
      Play->Expander.Start(take);
    } else {
      line.Answers.push_back(std::to_string(step.Answer));
      // A copy, because take overwrites Play->At while the expander is still working from the
      // state it was given.
      const GameState from = Play->At;
      Play->Expander.Answer(from, step.Answer, take);
    }
  }
  line.Location = Play->At.CurLocation;
  return line;
}

// Needs Analyse to have run on the graph. Without a success among the states, ShortestSuccess
// stays unset.
void LineBuilder::Fill(ExploreReport& Report) {
  if (Graph.ShortestSuccess != NoState) {
    Report.ShortestSuccess = Line(Graph.ShortestSuccess);
  }
  for (const uint32_t id : Graph.DeadEnds) {
    Report.DeadEnds.push_back(Line(id));
  }
  for (const uint32_t id : Graph.NoWayOut) {
    Report.NoWayOut.push_back(Line(id));
  }
}
