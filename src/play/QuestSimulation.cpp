/*
 * Plays one quest many times with random clicks on several threads and folds the results into one
 * report. SimulateQuest checks the quest, then runs workers that take run numbers from a shared
 * atomic counter. A worker's SimulationPlayer seeds itself from the run's key, clicks until the
 * game ends, gets stuck or is cut off, and adds the places reached to that worker's own tally.
 * Finished games land in a presized vector at their run number, so storing them needs no lock. The
 * tallies are summed and the outcomes counted once the threads are joined.
 */
#include "play/QuestSimulation.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "formula/SharedRandom.h"
#include "play/GameRules.h"
#include "quest/Quest.h"
#include "support/Exception.h"

namespace {

// SplitMix64: neighbouring runs get unrelated seeds.
uint64_t Mix(uint64_t z) {
  z += 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// Run is mixed before it meets Seed: with a plain xor, seed 1 run 0 and seed 0 run 1 would share a
// key. Play cuts the 64 bits in two, the low half seeding the engine and the high half the random
// clicks.
uint64_t RunKey(uint64_t Seed, int64_t Run) {
  return Mix(Seed ^ Mix(static_cast<uint64_t>(Run)));
}

// What one thread gathers; merged once all games are played.
struct PlayerTally {
  // The four vectors are indexed by slot and stay empty until Prepare sizes them. The Games
  // vectors count a game once per place; Visits and Takes count repeats.
  std::vector<int64_t> LocationGames;
  std::vector<int64_t> LocationVisits;
  std::vector<int64_t> PathGames;
  std::vector<int64_t> PathTakes;
  std::optional<GameReplay> FirstStuck;
  std::optional<GameReplay> FirstCutOff;
};

// One engine playing game after game of one quest with random answers,
// with no window: the game's screen says what a player could click.
class SimulationPlayer {
public:
  SimulationPlayer(const std::shared_ptr<const CompiledQuest>& Compiled, int32_t MaxSteps)
      : Rules(Compiled), StepLimit(MaxSteps) {
    // Simulate never looks back: no step back records, no story log.
    Game.KeepPlayerRecords = false;

    const Quest& game = Rules.Model();
    LocationCount = game.LocationsInUse();
    PathCount = game.PathsInUse();
    for (int32_t i = 1; i <= LocationCount; ++i) {
      // AddPlaces credits StartSlot with the opening visit, because no path take accounts for it.
      // SimulateQuest has made sure that the slots are filled and that exactly one location is a
      // start.
      if (game.Locations[i]->IsStart != 0) {
        StartSlot = Compiled->LocationIndex(game.Locations[i]->Number);
      }
    }
    Visits.assign(LocationCount + 1, 0);
  }

  // Must run before the first Play on a tally, since AddPlaces indexes these vectors without
  // checking their size. A second call would wipe the counts gathered so far.
  void Prepare(PlayerTally& Tally) const {
    Tally.LocationGames.assign(LocationCount + 1, 0);
    Tally.LocationVisits.assign(LocationCount + 1, 0);
    Tally.PathGames.assign(PathCount + 1, 0);
    Tally.PathTakes.assign(PathCount + 1, 0);
  }

  SimulatedGame Play(int64_t Run, uint64_t Key, PlayerTally& Tally) {
    const uint32_t seed = static_cast<uint32_t>(Key);
    // The player is reused from game to game, so the answer list and both generators are reset
    // before StartGame; a draw made while starting already belongs to this run.
    Answers.clear();
    Game.Random.Seed(seed);
    Chooser.Seed(Key >> 32);
    // The start command without the name box and the description: a game
    // of simulate plays under the quest's own texts.
    Game.Days = 0;
    Game.Ranger = Rules.Model().Ranger.Text;
    Game.QuestDescription = Rules.Model().QuestDescription.Text;
    Rules.StartGame(Game, Events);
    AnswerWaits(Run);

    SimulatedGame game;
    std::array<int32_t, GameRules::MaxAnswers> enabled{};
    // Every answer normally takes a path; counting the clicks too stops a
    // game whose answers lead nowhere (they would be clicked for ever).
    int32_t clicks = 0;
    for (;;) {
      // The two endings are tested before the step limit, so a game that ends on its last
      // permitted step counts as ended. The limit comes before the search for answers, so a game
      // at the limit with nothing to click is CutOff, not Stuck.
      if (Game.AnswerCount > 0 && Game.PendingAction == PendingKind::SuccessMessage) {
        game.Outcome = GameOutcome::Success;
        // A result of 0 makes the report credit the location instead of a parameter. Success asks
        // whether the phase is Ended, the location case; failure asks whether it is CriticalFail,
        // the parameter case.
        game.CriticalParameter = Game.Phase == GamePhase::Ended ? 0 : Game.CriticalPar;
        break;
      }
      if (Game.AnswerCount > 0 && Game.PendingAction == PendingKind::FailMessage) {
        game.Outcome = GameOutcome::Failure;
        game.CriticalParameter = Game.Phase == GamePhase::CriticalFail ? Game.CriticalPar : 0;
        break;
      }
      // One click can add several paths, automatic ones included, so the count may jump past the
      // limit: at 1999 of 2000, a click that takes three paths gives 2002.
      if (Game.PathsTaken >= StepLimit || clicks >= StepLimit) {
        game.Outcome = GameOutcome::CutOff;
        break;
      }
      int32_t count = 0;
      for (int32_t k = 1; k <= Game.AnswerCount && k <= GameRules::MaxAnswers; ++k) {
        if (Game.Answers[k].Enabled) {
          enabled[count++] = k;
        }
      }
      if (count == 0) {
        game.Outcome = GameOutcome::Stuck;
        break;
      }
      // The enabled labels are packed to the front: with answers 2 and 5 enabled, count is 2 and a
      // draw of 1 clicks answer 5. Drawing from Chooser leaves Game.Random untouched, so the
      // engine seed and the recorded answers are enough for a replay.
      const int32_t k = enabled[Chooser.Random(count)];
      Answers.push_back(k);
      ++clicks;
      Rules.ClickAnswer(Game, k, Events);
      AnswerWaits(Run);
    }
    game.Location = Game.CurLocation;
    game.Days = Game.Days;
    game.Steps = Game.PathsTaken;
    AddPlaces(Tally);
    if (game.Outcome == GameOutcome::Stuck || game.Outcome == GameOutcome::CutOff) {
      std::optional<GameReplay>& first =
          game.Outcome == GameOutcome::Stuck ? Tally.FirstStuck : Tally.FirstCutOff;
      // Keeps the lowest run number. Answers is copied, because the next Play clears it.
      if (!first || first->Run > Run) {
        first = GameReplay{Run, seed, Answers};
      }
    }
    return game;
  }

private:
  // Every continue wait is answered at once, as a player reading on would;
  // message boxes are answered at once too.
  void AnswerWaits(int64_t Run) {
    // These clicks are recorded, since a replay has to make them too, but they do not count
    // towards the click limit in Play. Events pile up through the loop and are examined after it;
    // CloseWindow raises an exception that stops the whole simulation.
    while (Game.WaitingForContinue()) {
      Answers.push_back(1);
      Rules.ClickAnswer(Game, 1, Events);
    }
    for (const GameEvent& event : Events) {
      if (event.What == GameEvent::Kind::CloseWindow) {
        throw Exception("The game could not go on in game " + std::to_string(Run));
      }
    }
    Events.clear();
  }

  // The times path j was taken in this game: without steps back, each took
  // one of its passes.
  int32_t Taken(int32_t j) const {
    const CompiledQuest& compiled = Rules.Compiled();
    // StartPasses is what the path began with and PathPassCount what is left: 5 at the start and 2
    // left means 3 takes. A path with no source slot counts as not taken.
    const int32_t from = compiled.FromIndex(j);
    return from > 0 ? compiled.StartPasses(j) - Rules.PathPassCount(Game, from, j) : 0;
  }

  // Adds the places of this game to the tally.
  void AddPlaces(PlayerTally& Tally) {
    std::fill(Visits.begin(), Visits.end(), 0);
    if (StartSlot > 0) {
      Visits[StartSlot] = 1;
    }
    // Arrivals are rebuilt from the path counts: a path taken 3 times adds 3 to PathTakes, 1 to
    // PathGames and 3 visits to its target. A start location returned to twice ends with 3 visits,
    // its opening one included.
    for (int32_t j = 1; j <= PathCount; ++j) {
      const int32_t taken = Taken(j);
      if (taken <= 0) {
        continue;
      }
      Tally.PathTakes[j] += taken;
      ++Tally.PathGames[j];
      if (const int32_t to = Rules.Compiled().ToIndex(j); to > 0) {
        Visits[to] += taken;
      }
    }
    // Runs after the path loop because several paths may lead to one location, which must still
    // count as a single game.
    for (int32_t i = 1; i <= LocationCount; ++i) {
      if (Visits[i] > 0) {
        Tally.LocationVisits[i] += Visits[i];
        ++Tally.LocationGames[i];
      }
    }
  }

  GameRules Rules;
  GameState Game;
  GameEvents Events;
  RandomGenerator Chooser; // the player's choices, apart from the engine's draws
  int32_t StepLimit;
  int32_t LocationCount = 0;
  int32_t PathCount = 0;
  int32_t StartSlot = 0;
  std::vector<int64_t> Visits; // of the game being tallied
  std::vector<int32_t> Answers;
};

SimulationSpread SpreadOf(std::vector<int32_t> Values) {
  SimulationSpread spread;
  if (Values.empty()) {
    return spread;
  }
  std::sort(Values.begin(), Values.end());
  // With 5 sorted values, rank(0.5) is ceil(2.5) = 3, the third smallest, and rank(0.9) is
  // ceil(4.5) = 5, the largest. The result is a value that occurred, not an average of two.
  auto rank = [&](double p) {
    size_t index = static_cast<size_t>(std::ceil(p * double(Values.size())));
    return Values[std::max<size_t>(index, 1) - 1];
  };
  spread.Median = rank(0.5);
  spread.Percentile90 = rank(0.9);
  spread.Max = Values.back();
  return spread;
}

// The lowest run wins whatever the order of the tallies, so the replay reported does not depend on
// which thread played it.
void MergeReplay(std::optional<GameReplay>& Into, const std::optional<GameReplay>& From) {
  if (From && (!Into || From->Run < Into->Run)) {
    Into = From;
  }
}

// The tally of a worker that never started is still empty; the double bound then leaves the totals
// as they are.
void Accumulate(std::vector<int64_t>& Into, const std::vector<int64_t>& From) {
  for (size_t i = 0; i < Into.size() && i < From.size(); ++i) {
    Into[i] += From[i];
  }
}

} // namespace

std::string GameReplay::AnswerList() const {
  std::string list;
  for (size_t i = 0; i < Answers.size(); ++i) {
    list += (i == 0 ? "" : ",") + std::to_string(Answers[i]);
  }
  return list;
}

// Has to cut the key exactly as Play does, or the seed given out would replay another game.
uint32_t SimulationGameSeed(uint64_t Seed, int64_t Run) {
  return static_cast<uint32_t>(RunKey(Seed, Run));
}

SimulationReport SimulateQuest(const Quest& Model, const SimulationOptions& Options) {
  const int32_t locationCount = Model.LocationsInUse();
  const int32_t pathCount = Model.PathsInUse();
  int32_t starts = 0;
  // These checks come first because SimulationPlayer and the report code below dereference the
  // slots without looking.
  for (int32_t i = 1; i <= locationCount; ++i) {
    if (!Model.Locations[i]) {
      throw Exception("The quest is incomplete: location slot " + std::to_string(i) + " is empty");
    }
    starts += Model.Locations[i]->IsStart != 0 ? 1 : 0;
  }
  for (int32_t j = 1; j <= pathCount; ++j) {
    if (!Model.Paths[j]) {
      throw Exception("The quest is incomplete: path slot " + std::to_string(j) + " is empty");
    }
  }
  if (starts != 1) {
    throw Exception(starts == 0 ? "No game can start: the quest has no start location"
                                : "No game can start: the quest has " + std::to_string(starts) +
                                      " start locations");
  }

  SimulationReport report;
  report.Runs = std::max<int64_t>(Options.Runs, 0);
  report.Seed = Options.Seed;
  report.MaxSteps = Options.MaxSteps;
  int32_t jobs =
      Options.Jobs > 0 ? Options.Jobs : static_cast<int32_t>(std::thread::hardware_concurrency());
  // hardware_concurrency may return 0, which becomes 1 here. 8 cores and 3 runs give 3 jobs; 0
  // runs still give 1.
  jobs = static_cast<int32_t>(std::clamp<int64_t>(jobs, 1, std::max<int64_t>(report.Runs, 1)));
  report.Jobs = jobs;
  // Sized before any worker starts and not resized afterwards, so threads can write different
  // elements at the same time.
  report.Games.resize(report.Runs);

  // One copy of the quest and one compiled form, read by every thread.
  auto quest = std::make_shared<Quest>();
  quest->CopyFrom(Model);
  const auto compiled = std::make_shared<const CompiledQuest>(std::move(quest));

  std::vector<PlayerTally> tallies(jobs);
  std::atomic<int64_t> next{0};
  std::atomic<int64_t> done{0};
  std::atomic<int32_t> running{jobs};
  std::atomic<bool> stop{false};
  std::mutex failureMutex;
  std::mutex finishedMutex;
  std::condition_variable finished;
  std::exception_ptr failure;

  using Clock = std::chrono::steady_clock;
  const auto progressPeriod = std::chrono::milliseconds(100);
  Clock::time_point nextProgress = Clock::now() + progressPeriod;
  auto progress = [&] {
    if (Options.OnProgress && Clock::now() >= nextProgress) {
      Options.OnProgress(done.load(), report.Runs);
      nextProgress = Clock::now() + progressPeriod;
    }
  };

  // Worker 0 is the calling thread, which also reports the progress.
  auto worker = [&](int32_t Index) {
    try {
      SimulationPlayer player(compiled, Options.MaxSteps);
      player.Prepare(tallies[Index]);
      while (!stop.load()) {
        // The atomic increment hands a run number to one worker alone. The counter may end above
        // Runs, as a worker finds out there is no work left by drawing a number too high.
        const int64_t run = next.fetch_add(1);
        if (run >= report.Runs) {
          break;
        }
        report.Games[run] = player.Play(run, RunKey(Options.Seed, run), tallies[Index]);
        done.fetch_add(1);
        if (Index == 0) {
          progress();
        }
      }
    } catch (...) {
      std::lock_guard<std::mutex> lock(failureMutex);
      // The first exception to arrive is kept and rethrown on the calling thread after the joins.
      // The other workers finish their current game and then see stop.
      if (!failure) {
        failure = std::current_exception();
      }
      stop = true;
    }
    // The caller wakes at once when the last worker is done, not at its
    // next progress report.
    std::lock_guard<std::mutex> lock(finishedMutex);
    // Decrementing under the mutex keeps the change from slipping in between the caller's test of
    // running and its sleep, where the wake-up would be lost.
    running.fetch_sub(1);
    finished.notify_all();
  };

  // One job starts no thread. Where threads cannot be started (a system
  // without them, or none left), the workers that run play every game: the
  // games do not depend on who plays them, so neither does the report.
  std::vector<std::thread> threads;
  for (int32_t w = 1; w < jobs; ++w) {
    try {
      threads.emplace_back(worker, w);
    } catch (const std::system_error&) {
      // Takes off the workers that will not run, or the wait below would not end: with 4 jobs and
      // a failure at w = 2, workers 2 and 3 are subtracted, leaving 0 and 1.
      running.fetch_sub(jobs - w);
      break;
    }
  }
  worker(0);
  {
    std::unique_lock<std::mutex> lock(finishedMutex);
    while (!finished.wait_for(lock, progressPeriod, [&] { return running.load() == 0; })) {
      // The mutex is released while the callback runs, so a slow one does not hold up workers that
      // are finishing.
      lock.unlock();
      progress();
      lock.lock();
    }
  }
  // Joining comes before the rethrow, because destroying a joinable std::thread terminates the
  // program, and before the tallies are read.
  for (std::thread& thread : threads) {
    thread.join();
  }
  if (failure) {
    std::rethrow_exception(failure);
  }
  if (Options.OnProgress) {
    Options.OnProgress(done.load(), report.Runs);
  }

  report.LocationNumbers.assign(locationCount + 1, 0);
  for (int32_t i = 1; i <= locationCount; ++i) {
    report.LocationNumbers[i] = Model.Locations[i]->Number;
  }
  report.PathNumbers.assign(pathCount + 1, 0);
  for (int32_t j = 1; j <= pathCount; ++j) {
    report.PathNumbers[j] = Model.Paths[j]->Number;
  }
  report.LocationGames.assign(locationCount + 1, 0);
  report.LocationVisits.assign(locationCount + 1, 0);
  report.PathGames.assign(pathCount + 1, 0);
  report.PathTakes.assign(pathCount + 1, 0);
  for (const PlayerTally& tally : tallies) {
    Accumulate(report.LocationGames, tally.LocationGames);
    Accumulate(report.LocationVisits, tally.LocationVisits);
    Accumulate(report.PathGames, tally.PathGames);
    Accumulate(report.PathTakes, tally.PathTakes);
    MergeReplay(report.FirstStuck, tally.FirstStuck);
    MergeReplay(report.FirstCutOff, tally.FirstCutOff);
  }

  std::vector<int32_t> days;
  std::vector<int32_t> steps;
  for (const SimulatedGame& game : report.Games) {
    switch (game.Outcome) {
    case GameOutcome::Success:
      ++report.Successes;
      // The conditional yields a reference to one map entry, so just the chosen map gains a key:
      // CriticalParameter 3 counts under parameter 3, and 0 counts under the location.
      ++(game.CriticalParameter > 0 ? report.SuccessesByParameter[game.CriticalParameter]
                                    : report.SuccessesByLocation[game.Location]);
      break;
    case GameOutcome::Failure:
      ++report.Failures;
      ++(game.CriticalParameter > 0 ? report.FailuresByParameter[game.CriticalParameter]
                                    : report.FailuresByLocation[game.Location]);
      break;
    case GameOutcome::Stuck:
      ++report.Stuck;
      ++report.StuckAtLocation[game.Location];
      break;
    case GameOutcome::CutOff:
      ++report.CutOff;
      break;
    }
    if (game.Outcome == GameOutcome::Success || game.Outcome == GameOutcome::Failure) {
      days.push_back(game.Days);
      steps.push_back(game.Steps);
    }
  }
  // With no finished game the spreads describe the stuck and cut-off ones instead. With no runs
  // the lists stay empty and the spreads stay 0.
  if (days.empty()) {
    for (const SimulatedGame& game : report.Games) {
      days.push_back(game.Days);
      steps.push_back(game.Steps);
    }
  }
  report.Days = SpreadOf(std::move(days));
  report.Steps = SpreadOf(std::move(steps));
  return report;
}
