#pragma once
// Plays a quest many times with random answers on the real engine (one
// engine and one game per thread over one compiled quest, no window) and
// gathers what happened:
// how games end, how long they last, which places they reach.
//
// Game r draws everything from generators seeded from the seed and r alone,
// so the report is the same whatever number of threads plays the games.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

class Quest;

enum class GameOutcome {
  Success,
  Failure,
  Stuck,  // no answer can be chosen and the game has not ended
  CutOff, // still going after the step limit
};

// One game, as it ended.
struct SimulatedGame {
  GameOutcome Outcome = GameOutcome::Stuck;
  int32_t CriticalParameter = 0; // the parameter that ended it, 0 when a location did
  int32_t Location = 0;          // the location number where it ended
  int32_t Days = 0;
  int32_t Steps = 0; // paths taken, automatic ones included
};

// A game replayed by "rozez-quest transcript QUEST --seed Seed --answers
// Answers": Answers are the answer labels clicked (1..8), "Далее" included.
struct GameReplay {
  int64_t Run = 0;
  uint32_t Seed = 0;
  std::vector<int32_t> Answers;
  std::string AnswerList() const; // "2,1,1,3"
};

struct SimulationOptions {
  int64_t Runs = 1000;
  uint64_t Seed = 0;
  int32_t Jobs = 0; // games at once, the calling thread's and Jobs - 1 threads'; 0: one per core
  // A game is cut off once it has taken this many paths (automatic ones
  // included) or chosen this many answers ("Далее" aside), whichever comes
  // first: an answer that takes no path still counts.
  int32_t MaxSteps = 2000;
  // Called on the calling thread about ten times a second and once at the
  // end, with the games played so far.
  std::function<void(int64_t Done, int64_t Total)> OnProgress;
};

// Nearest-rank percentiles of the games that ended (all games when none did).
struct SimulationSpread {
  int32_t Median = 0;
  int32_t Percentile90 = 0;
  int32_t Max = 0;
};

struct SimulationReport {
  int64_t Runs = 0;
  uint64_t Seed = 0;
  int32_t Jobs = 0;
  int32_t MaxSteps = 0;

  int64_t Successes = 0;
  int64_t Failures = 0;
  int64_t Stuck = 0;
  int64_t CutOff = 0;
  std::map<int32_t, int64_t> FailuresByParameter; // parameter number -> games
  std::map<int32_t, int64_t> FailuresByLocation;  // location number -> games
  std::map<int32_t, int64_t> SuccessesByParameter;
  std::map<int32_t, int64_t> SuccessesByLocation;
  std::map<int32_t, int64_t> StuckAtLocation;
  SimulationSpread Days;
  SimulationSpread Steps;

  // Per location slot 1..LocationCount and path slot 1..PathCount (element 0
  // unused): the games that reached it and the visits in all games.
  std::vector<int32_t> LocationNumbers;
  std::vector<int64_t> LocationGames;
  std::vector<int64_t> LocationVisits;
  std::vector<int32_t> PathNumbers;
  std::vector<int64_t> PathGames;
  std::vector<int64_t> PathTakes;

  // Every game, in run order.
  std::vector<SimulatedGame> Games;
  // The first stuck and the first cut-off game, to replay.
  std::optional<GameReplay> FirstStuck;
  std::optional<GameReplay> FirstCutOff;

  double Share(int64_t Count) const { return Runs == 0 ? 0.0 : double(Count) / double(Runs); }
};

// The engine seed of game Run (what "transcript --seed" takes to replay it).
uint32_t SimulationGameSeed(uint64_t Seed, int64_t Run);

// Plays Options.Runs games of Quest. Raises Exception when the quest has no
// start location or several (no game can start). MessageTexts must be
// loaded.
SimulationReport SimulateQuest(const Quest& Model, const SimulationOptions& Options);
