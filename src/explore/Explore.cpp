/*
 * Searches a quest's states breadth first on several threads and turns what they found into an
 * ExploreReport. Search::Run sets up one Worker per thread, expands the start on the calling
 * thread, then repeats ExpandLevel until a level finds nothing new or a limit is hit. Within a
 * level the threads claim chunks of the shared Level, unpark each state, try its enabled answers
 * and hand the outcomes to Reach, which numbers them through the shared Visited set and parks new
 * open ones for the next level. Records stay with the worker that made them and are merged into an
 * ExploreGraph after the last join.
 */
#include "explore/Explore.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <thread>

#include "explore/ExploreGraph.h"
#include "explore/StateCodec.h"
#include "explore/StateExpander.h"
#include "explore/VisitedStates.h"
#include "play/CompiledQuest.h"
#include "quest/Quest.h"
#include "support/CodePage.h"
#include "support/Exception.h"

namespace {

using Clock = std::chrono::steady_clock;

// A state waiting to be expanded: its number and where it is parked.
struct FrontierEntry {
  uint32_t Id;
  uint32_t Arena; // the worker whose arena holds it
  // Counted in 32-bit words from the start of that arena, not in bytes.
  uint64_t Offset;
};

// One thread's engine and everything it found.
struct Worker {
  Worker(std::shared_ptr<const CompiledQuest> Quest, const GameState& Fresh, int32_t MaxOutcomes)
      : Expander(std::move(Quest), Fresh, MaxOutcomes), From(Fresh) {}

  StateExpander Expander;
  // The state being expanded: the fresh game, its name and description
  // kept, with a parked state put back over it.
  GameState From;
  // Any worker may read this one during a level, so it must change only between levels; states
  // found meanwhile go to NextArena.
  std::vector<uint32_t> Arena;     // the level being expanded, parked
  std::vector<uint32_t> NextArena; // the level found
  std::vector<FrontierEntry> Next;
  std::vector<StateRecord> States;
  std::vector<EdgeRecord> Edges;
  std::vector<uint8_t> LocationReached; // by location index
  std::vector<uint8_t> PathOffered;     // by path index
  std::vector<uint8_t> PathOpen;
  TextPool Texts; // of the states it parks
  // Atomic because other threads add it up in Search::Bytes while this worker is still recording.
  std::atomic<uint64_t> Bytes{0};

  // What the worker holds, and the graph its records will make once the
  // search is over (so that a bound on memory bounds that too).
  uint64_t MeasureBytes() const {
    // Buffers count at their capacity, which is what they occupy. The graph to come counts by
    // records: BytesFor gives 52 bytes a state and 17 an edge.
    return Arena.capacity() * 4 + NextArena.capacity() * 4 +
           Next.capacity() * sizeof(FrontierEntry) + States.capacity() * sizeof(StateRecord) +
           Edges.capacity() * sizeof(EdgeRecord) +
           ExploreGraph::BytesFor(States.size(), Edges.size());
  }
};

GameState FreshGame(const GameRules& Rules, const std::optional<std::string>& Name) {
  // As the window starts a game: the name box's answer, the description's
  // tags substituted; nothing kept that only a player looks back at.
  GameState game;
  game.KeepPlayerRecords = false;
  game.Days = 0;
  game.Ranger = Rules.Model().Ranger.Text;
  // A missing or empty name leaves the quest's own text. This has to be settled before the
  // description is substituted, since SubstituteTags is given this game.
  if (Name && !Name->empty()) {
    game.Ranger = AnsiToWide(*Name);
  }
  game.QuestDescription = Rules.Model().QuestDescription.Text;
  game.QuestDescription = Rules.SubstituteTags(game, game.QuestDescription, false);
  return game;
}

// The order of the tests matters. A final message also has an answer to press, so testing for
// enabled answers first could class an ending as Open and expand it. With two answers, both
// disabled, and nothing else pending, the loop finds no way on and the state is a DeadEnd.
StateKind KindOf(const GameState& G) {
  if (G.AnswerCount > 0 && G.PendingAction == PendingKind::SuccessMessage) {
    return StateKind::Success;
  }
  if (G.AnswerCount > 0 && G.PendingAction == PendingKind::FailMessage) {
    return G.Phase == GamePhase::CriticalFail ? StateKind::Death : StateKind::Failure;
  }
  if (G.WaitingForContinue()) {
    return StateKind::Open;
  }
  for (int32_t k = 1; k <= G.AnswerCount && k <= GameState::MaxAnswers; ++k) {
    if (G.Answers[k].Enabled) {
      return StateKind::Open;
    }
  }
  return StateKind::DeadEnd;
}

// Good for one Run: the workers, the visited set and the stop flag are filled as it goes and
// nothing resets them. During a level the threads share Level and Codec, while each writes its
// records to its own Worker.
class Search {
public:
  Search(std::shared_ptr<const CompiledQuest> Quest, const ExploreOptions& Options,
         const std::function<void(const ExploreProgress&)>& Progress, const std::atomic<bool>* Stop)
      : Compiled(std::move(Quest)), Options(Options), Progress(Progress), StopFlag(Stop) {}

  ExploreReport Run();

private:
  void ExpandStart();
  void ExpandLevel();
  void WorkOn(Worker& Self);
  void Expand(Worker& Self, const FrontierEntry& Entry);
  // Records the state After reached from From by answer K (0: the start).
  void Reach(Worker& Self, uint32_t From, int32_t K, const GameState& Before,
             const GameState& After, double Share, uint32_t Leaf);
  uint64_t Bytes() const;
  bool ShouldStop();

  std::shared_ptr<const CompiledQuest> Compiled;
  // This and Progress are the caller's own objects, held by reference, so they must outlive the
  // Search.
  const ExploreOptions& Options;
  const std::function<void(const ExploreProgress&)>& Progress;
  const std::atomic<bool>* StopFlag;

  std::vector<std::unique_ptr<Worker>> Workers;
  std::unique_ptr<StateCodec> Codec;
  VisitedStates Visited;
  std::vector<FrontierEntry> Level;
  // The first entry of Level that no thread has claimed. It can run past the end, because a thread
  // that finds nothing left has already added its chunk.
  std::atomic<size_t> NextEntry{0};
  // Trails NextEntry by the chunks still in work; it only feeds the Frontier figure given to
  // Progress.
  std::atomic<size_t> Expanded{0};
  std::atomic<bool> Stopping{false};
  std::string StoppedBy;
  uint32_t Depth = 0;
  uint64_t PeakBytes = 0;
  Clock::time_point Began;
};

uint64_t Search::Bytes() const {
  uint64_t bytes = Visited.Bytes() + Level.capacity() * sizeof(FrontierEntry);
  for (const auto& worker : Workers) {
    bytes += worker->Bytes.load(std::memory_order_relaxed) + worker->Texts.Bytes();
  }
  return bytes;
}

// Once one thread has seen a reason to stop, the flag answers for all the others. The bounds are
// soft: they are tested between chunks, so the count can pass MaxStates by what the chunks in work
// still find.
bool Search::ShouldStop() {
  if (Stopping.load(std::memory_order_relaxed)) {
    return true;
  }
  std::string reason;
  if (StopFlag != nullptr && StopFlag->load(std::memory_order_relaxed)) {
    reason = "interrupted";
  } else if (Visited.Count() >= Options.MaxStates) {
    reason = "max-states";
  } else if (Options.MaxMemory != 0 && Bytes() >= Options.MaxMemory) {
    reason = "max-memory";
  } else {
    return false;
  }
  static std::mutex reasonLock;
  std::lock_guard<std::mutex> lock(reasonLock);
  // Several threads may arrive here with different reasons; the exchange lets only the first one
  // write StoppedBy.
  if (!Stopping.exchange(true)) {
    StoppedBy = reason;
  }
  return true;
}

void Search::Reach(Worker& Self, uint32_t From, int32_t K, const GameState& Before,
                   const GameState& After, double Share, uint32_t Leaf) {
  // The paths the command took: each used up one of its passes.
  if (After.PathsTaken != Before.PathsTaken || K == 0) {
    // Comparing passes also finds paths and locations the command went through without stopping
    // there. If Passes[2] drops from 2 to 1, path 3 was taken, so it counts as offered and open,
    // and the location it leads to as reached.
    for (size_t j = 0; j < After.Passes.size() && j < Before.Passes.size(); ++j) {
      if (After.Passes[j] < Before.Passes[j]) {
        const int32_t path = static_cast<int32_t>(j) + 1;
        Self.PathOffered[path] = Self.PathOpen[path] = 1;
        Self.LocationReached[Compiled->ToIndex(path)] = 1;
      }
    }
  }
  // From here on a state is known only by its fingerprint and number. The marks above and the edge
  // below come before the test for a new state, because another way into a known state still takes
  // paths and is still a transition.
  const VisitedStates::Found found = Visited.Insert(Codec->Fingerprint(After));
  Self.Edges.push_back({From, found.Id, Share, static_cast<uint8_t>(K)});
  if (!found.Added) {
    return;
  }
  const StateKind kind = KindOf(After);
  const int32_t location = Compiled->LocationIndex(After.CurLocation);
  // Slot 0 takes a location number with no index; the report's loops start at 1 and pass over it.
  Self.LocationReached[location > 0 ? location : 0] = 1;
  Self.States.push_back({found.Id, From, Leaf, After.CurLocation, static_cast<uint8_t>(K), kind});
  for (int32_t k = 1; k <= After.AnswerCount && k <= GameState::MaxAnswers; ++k) {
    if (const int32_t path = After.Answers[k].PathIndex; path > 0) {
      Self.PathOffered[path] = 1;
      // Being enabled in one state is enough, so a later greyed offer must not clear the mark.
      Self.PathOpen[path] |= After.Answers[k].Enabled ? 1 : 0;
    }
  }
  if (kind == StateKind::Open) {
    // The offset is the arena's size before Park appends, so this line has to come first. The
    // arena number is a placeholder until ExpandLevel sets it.
    Self.Next.push_back({found.Id, 0, Self.NextArena.size()});
    Codec->Park(After, Self.NextArena, Self.Texts);
  }
  // Relaxed order is enough, as the figure is only an estimate for the memory bound and for
  // progress.
  Self.Bytes.store(Self.MeasureBytes(), std::memory_order_relaxed);
}

void Search::Expand(Worker& Self, const FrontierEntry& Entry) {
  // The state may lie in another worker's arena, but it is unpacked into this worker's own From,
  // which must stay untouched until every answer has been tried.
  Codec->Unpark(Workers[Entry.Arena]->Arena.data() + Entry.Offset, Self.From);
  const GameState& from = Self.From;
  for (int32_t k = 1; k <= from.AnswerCount && k <= GameState::MaxAnswers; ++k) {
    if (!from.Answers[k].Enabled) {
      continue;
    }
    Self.Expander.Answer(
        from, k,
        [&](const GameState& After, double Share, uint32_t Leaf, const std::vector<int64_t>&) {
          Reach(Self, Entry.Id, k, from, After, Share, Leaf);
          return true;
        });
    if (from.WaitingForContinue()) {
      break; // "Далее" is the only answer
    }
  }
}

void Search::WorkOn(Worker& Self) {
  constexpr size_t Chunk = 16;
  // The stop is tested before a chunk is claimed and never inside one. Run relies on this when it
  // takes everything from NextEntry on as unexplored, and everything before it as expanded.
  while (!ShouldStop()) {
    const size_t first = NextEntry.fetch_add(Chunk);
    if (first >= Level.size()) {
      return;
    }
    // With 40 entries the third chunk starts at 32 and is cut to 40; the next claim gets 48 and
    // ends the thread.
    const size_t last = std::min(Level.size(), first + Chunk);
    for (size_t i = first; i < last; ++i) {
      Expand(Self, Level[i]);
    }
    Expanded.fetch_add(last - first);
  }
}

void Search::ExpandStart() {
  Worker& self = *Workers[0];
  GameState none;
  // Passes before the start are all zero: every path the start takes shows.
  self.Expander.Start([&](const GameState& After, double Share, uint32_t Leaf,
                          const std::vector<int64_t>&) {
    // The codec is built from the first outcome, once the size of Passes is known. It must exist
    // before the first Reach, and is in place before other threads run.
    if (!Codec) {
      std::vector<bool> unlimited(After.Passes.size());
      for (size_t j = 0; j < unlimited.size(); ++j) {
        unlimited[j] =
            Compiled->StartPasses(static_cast<int32_t>(j) + 1) == CompiledQuest::UnlimitedPasses;
      }
      Codec = std::make_unique<StateCodec>(After, std::move(unlimited), Compiled->Model());
    }
    GameState before;
    before.Passes.resize(After.Passes.size());
    for (size_t j = 0; j < before.Passes.size(); ++j) {
      // The starting passes are the baseline against which Reach finds the paths the start used
      // up.
      before.Passes[j] = Compiled->StartPasses(static_cast<int32_t>(j) + 1);
    }
    Reach(self, NoState, 0, before, After, Share, Leaf);
    return true;
  });
}

void Search::ExpandLevel() {
  // The level found becomes the one to expand; each worker's arena holds
  // its own part of it.
  Level.clear();
  for (uint32_t w = 0; w < Workers.size(); ++w) {
    Worker& worker = *Workers[w];
    // Swapping keeps both buffers' capacity for the following level. The entries' offsets remain
    // valid because they were taken in the buffer that now becomes Arena.
    worker.Arena.swap(worker.NextArena);
    worker.NextArena.clear();
    for (FrontierEntry entry : worker.Next) {
      entry.Arena = w;
      Level.push_back(entry);
    }
    worker.Next.clear();
  }
  NextEntry = 0;
  Expanded = 0;
  // A small level is not worth several threads: 63 entries run on one, 64 on all.
  const size_t jobs = Level.size() < 64 ? 1 : Workers.size();
  std::vector<std::thread> threads;
  std::mutex lock;
  std::condition_variable finished;
  size_t running = jobs;
  for (size_t w = 0; w < jobs; ++w) {
    threads.emplace_back([&, w] {
      WorkOn(*Workers[w]);
      std::lock_guard<std::mutex> guard(lock);
      --running;
      finished.notify_all();
    });
  }
  std::unique_lock<std::mutex> guard(lock);
  while (!finished.wait_for(guard, std::chrono::milliseconds(200), [&] { return running == 0; })) {
    // The lock is released while Progress runs, so a slow callback does not hold up workers that
    // want to report themselves finished.
    guard.unlock();
    if (Progress) {
      Progress({Visited.Count(), Level.size() - Expanded.load(), Bytes(),
                std::chrono::duration<double>(Clock::now() - Began).count()});
    }
    PeakBytes = std::max(PeakBytes, Bytes());
    guard.lock();
  }
  guard.unlock();
  for (std::thread& thread : threads) {
    thread.join();
  }
  PeakBytes = std::max(PeakBytes, Bytes());
}

ExploreReport Search::Run() {
  Began = Clock::now();
  const int32_t jobs = Options.Jobs > 0
                           ? Options.Jobs
                           : std::max(1, static_cast<int32_t>(std::thread::hardware_concurrency()));
  {
    GameRules rules(Compiled);
    GameEvents events;
    if (!rules.FindStartLocation(events)) {
      throw Exception(events.empty() ? "no game can start" : events.front().Text);
    }
    GameState fresh = FreshGame(rules, Options.Name);
    // The search reads no panel; the lines rebuilt after it keep theirs, as
    // its draws take entries in `--draws`.
    fresh.KeepPanel = false;
    const int32_t locations = rules.Model().LocationsInUse();
    const int32_t paths = rules.Model().PathsInUse();
    for (int32_t w = 0; w < jobs; ++w) {
      auto worker = std::make_unique<Worker>(Compiled, fresh, std::max(1, Options.MaxOutcomes));
      // One element more than there are locations, since indices start at 1; the path marks are
      // sized likewise.
      worker->LocationReached.assign(static_cast<size_t>(locations) + 1, 0);
      worker->PathOffered.assign(static_cast<size_t>(paths) + 1, 0);
      worker->PathOpen.assign(static_cast<size_t>(paths) + 1, 0);
      Workers.push_back(std::move(worker));
    }
  }
  ExpandStart();
  for (;;) {
    bool any = false;
    for (const auto& worker : Workers) {
      any = any || !worker->Next.empty();
    }
    if (!any || ShouldStop()) {
      break;
    }
    ExpandLevel();
    ++Depth;
  }

  // What is left: the part of the level not taken (a chunk taken is
  // expanded whole before its thread stops), and the level found.
  std::vector<uint32_t> unexplored;
  // NextEntry may lie beyond the end of a finished level, and then nothing of that level is left
  // over.
  for (size_t i = std::min(Level.size(), NextEntry.load()); i < Level.size(); ++i) {
    unexplored.push_back(Level[i].Id);
  }
  for (const auto& worker : Workers) {
    for (const FrontierEntry& entry : worker->Next) {
      unexplored.push_back(entry.Id);
    }
  }

  ExploreGraph graph(Visited.Count());
  bool sampled = false;
  std::vector<uint8_t> reached(Workers[0]->LocationReached.size(), 0);
  std::vector<uint8_t> offered(Workers[0]->PathOffered.size(), 0);
  std::vector<uint8_t> open(offered.size(), 0);
  for (const auto& worker : Workers) {
    sampled = sampled || worker->Expander.Sampled();
    for (size_t i = 0; i < reached.size(); ++i) {
      reached[i] |= worker->LocationReached[i];
    }
    for (size_t j = 0; j < offered.size(); ++j) {
      offered[j] |= worker->PathOffered[j];
      open[j] |= worker->PathOpen[j];
    }
    graph.AddStates(worker->States);
    // Swapping with an empty vector frees the memory at once, so the records and their copy in the
    // graph do not all pile up.
    std::vector<StateRecord>().swap(worker->States);
  }
  std::vector<std::vector<EdgeRecord>*> edges;
  for (const auto& worker : Workers) {
    edges.push_back(&worker->Edges);
  }
  graph.SetEdges(edges);
  graph.MarkUnexplored(unexplored);

  ExploreReport report;
  report.Sampled = sampled;
  report.Unexplored = unexplored.size();
  report.Complete = !sampled && unexplored.empty() && !Stopping;
  report.StoppedBy = StoppedBy;
  report.States = Visited.Count();
  report.Transitions = graph.EdgeCount();
  report.Depth = Depth;
  const double n = static_cast<double>(report.States);
  // The birthday estimate for 64-bit fingerprints, n² / 2^65: 100 million states give about
  // 0.00027.
  report.CollisionChance = std::min(1.0, n * n / std::ldexp(1.0, 65));
  report.VisitedBytesPerState = report.States == 0 ? 0 : double(Visited.Bytes()) / n;
  for (const auto& worker : Workers) {
    // The records are gone by now, so the workers are measured again; otherwise the graph would
    // count twice, once as their forecast and once as graph.Bytes().
    worker->Bytes.store(worker->MeasureBytes(), std::memory_order_relaxed);
  }
  report.PeakBytes = std::max(PeakBytes, Bytes() + graph.Bytes());

  const Quest& model = Compiled->Model();
  report.StatesPerLocation.assign(reached.size(), 0);
  graph.CountLocations(*Compiled, report.StatesPerLocation);
  for (int32_t i = 1; i < static_cast<int32_t>(reached.size()); ++i) {
    // A game may leave its start location before the first state is recorded, so the start is
    // marked by hand.
    if (model.Locations[i] && model.Locations[i]->IsStart != 0) {
      reached[i] = 1;
    }
    if (!reached[i] && model.Locations[i]) {
      report.UnreachableLocations.push_back(model.Locations[i]->Number);
    }
  }
  for (int32_t j = 1; j < static_cast<int32_t>(offered.size()); ++j) {
    // A path lands in one list at most: one never offered is not listed as never open too.
    if (!offered[j]) {
      report.PathsNeverOffered.push_back(j);
    } else if (!open[j]) {
      report.PathsNeverOpen.push_back(j);
    }
  }
  // Complete must be set before this call, because Analyse works out the chances only when it is.
  graph.Analyse(report, Options.MaxLines);

  // The outcome bound must match the workers', so that the leaf numbers recorded in the search
  // mean the same outcomes when replayed.
  LineBuilder lines(Compiled, FreshGame(Workers[0]->Expander.Engine(), Options.Name),
                    std::max(1, Options.MaxOutcomes), graph);
  lines.Fill(report);
  report.Seconds = std::chrono::duration<double>(Clock::now() - Began).count();
  return report;
}

} // namespace

ExploreReport ExploreQuest(std::shared_ptr<const CompiledQuest> Quest,
                           const ExploreOptions& Options,
                           const std::function<void(const ExploreProgress&)>& Progress,
                           const std::atomic<bool>* Stop) {
  Search search(std::move(Quest), Options, Progress, Stop);
  return search.Run();
}
