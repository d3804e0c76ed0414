#pragma once
// The rules of play over a compiled quest and one game: commands in, the
// game's next state (its screen included) and events out. The rules touch
// no control and make no system call, so the window, scripted play and
// simulate drive the same engine, and so could any other front end.
//
// A click that leads into a continue wait returns with the turn suspended
// in the game (GameState::Waiting) and "Далее" as its only answer; the
// click on "Далее" resumes it. Any other command may drop the suspended turn
// (DropWaitingTurn), which leaves the game as the wait found it, without
// answers.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "play/CompiledQuest.h"
#include "play/GameState.h"

class Quest;

// What a command did that the screen does not show.
struct GameEvent {
  enum class Kind {
    Message,      // a message box with Text
    ContinueWait, // the turn stopped to wait for "Далее"
    GameOver,     // the final text is shown: the game has ended
    CloseWindow,  // the game cannot go on: the window closes
  };
  Kind What = Kind::Message;
  std::string Text;
};
using GameEvents = std::vector<GameEvent>;

// Buffers one engine reuses from click to click, so that a click in the
// steady state builds no strings anew. Not shared between threads.
struct RuleScratch;

// The story log as a text file keeps it: its texts, and the answers chosen
// between them, a blank line apart, with "\n" breaking lines (UTF-8).
std::string StoryLogAsText(const GameState& Game);

// The small part of a game, as a step back returns to it.
GameScreen CaptureScreenOf(const GameState& Game);

// Remaining passes of path PathIndex out of location LocationIndex (0 for
// any location but its own).
int32_t PathPassCount(const CompiledQuest& Quest, const GameState& Game, int32_t LocationIndex,
                      int32_t PathIndex);

class GameRules {
public:
  static constexpr int32_t ParameterCount = 48;
  static constexpr int32_t MaxAnswers = GameState::MaxAnswers;
  static constexpr int32_t MaxCandidates = GameState::MaxCandidates;
  static constexpr int32_t AutoPathChainLimit = 2400;
  static constexpr int32_t UnlimitedPasses = CompiledQuest::UnlimitedPasses;
  static constexpr int32_t HistoryLastRow = 498;

  explicit GameRules(std::shared_ptr<const CompiledQuest> Quest);
  ~GameRules();
  GameRules(const GameRules&) = delete;
  GameRules& operator=(const GameRules&) = delete;

  const CompiledQuest& Compiled() const { return *Prepared; }
  const Quest& Model() const { return Prepared->Model(); }

  // Whether the quest has exactly one start location; the message box of
  // the problem otherwise.
  bool FindStartLocation(GameEvents& Events) const;

  // --- Setting a game up (GameSetup.cpp)
  // Seed becomes the seed of Game's generator. The rules read no clock: a
  // front end passes the clock's seed, scripted play its own.
  void SeedGame(GameState& Game, uint64_t Seed) const;
  // Hook decides Game's draws from now on (scripted draws); nullptr gives
  // them back to the seeded generator. The hook outlives its use.
  void HookDraws(GameState& Game, DrawHook* Hook) const;
  // Empties the panel and the answers and sets the days to 0 (the screen
  // before any quest is played).
  void ClearScreen(GameState& Game) const;
  // Empties the panel only (a load or a start under way).
  void ClearPanel(GameState& Game) const;
  // The story box shows Text, plain: a front end's own notice.
  void ShowNotice(GameState& Game, std::u16string_view Text) const;
  // What another quest's load does to the game played so far: the waiting
  // turn dropped, no game under way, steps back forgotten, the texts
  // chosen, the story log, the panel memo and the answers emptied.
  void ForgetGame(GameState& Game) const;
  // Sets up a new game up to its start: days 0, the player named PlayerName
  // (the quest's own Ranger text when it is empty), the quest's description
  // with its tags substituted; no game under way until StartGame. The
  // description is returned for the front end to show before it starts.
  std::u16string BeginNewGame(GameState& Game, std::u16string_view PlayerName) const;
  // A new game in Game (its Ranger and QuestDescription as BeginNewGame set
  // them), up to its first screen or first continue wait.
  void StartGame(GameState& Game, GameEvents& Events);
  // The player clicks answer K (1..8): it is selected, then the pending
  // action runs ("Далее" resumes the waiting turn).
  void ClickAnswer(GameState& Game, int32_t K, GameEvents& Events);
  // The pointer rests on answer K: it becomes the selected one.
  void PointAtAnswer(GameState& Game, int32_t K) const;
  // Whether answer K is on the screen and can be taken.
  static bool CanTakeAnswer(const GameState& Game, int32_t K);
  // The highlight is what Enter takes, so it never rests on an answer that
  // cannot be taken: it moves to the first one that can, or goes when none
  // can.
  void KeepHighlightTakeable(GameState& Game) const;
  // The answer a key moving the highlight Step (+1 down, -1 up) moves it to,
  // as the mouse would: greyed answers skipped, wrapping at the ends; with
  // nothing highlighted, down starts at the first and up at the last. 0 when
  // no answer can be taken.
  static int32_t AnswerAfterStep(const GameState& Game, int32_t Step);
  // Back to the screen before the last answer that took a path, the
  // automatic paths after it undone too; the generator is not rewound. A
  // waiting turn is dropped first. Nothing happens when no step is left.
  void StepBack(GameState& Game);
  // Gives up a turn waiting for "Далее": its answer goes with it.
  void DropWaitingTurn(GameState& Game) const;
  // Forgets every step back (a load or a new game).
  static void ForgetSteps(GameState& Game);

  // The game as a save file holds it; during a continue wait, as it stood
  // before the waiting turn's answer.
  SavedGame CaptureGame(const GameState& Game, const std::u16string& QuestName) const;
  // The same with the steps back.
  SavedGame CaptureGameWithSteps(const GameState& Game, const std::u16string& QuestName) const;
  // Game becomes Saved (checked against the quest beforehand), steps back
  // and generator included; it plays on exactly as the saved game would.
  void RestoreGame(GameState& Game, const SavedGame& Saved) const;

  // Tags substituted into Text from Game's texts, coloured or not.
  std::u16string SubstituteTags(const GameState& Game, const std::u16string& Text,
                                bool Colour) const;

  // Remaining passes of path PathIndex out of location LocationIndex (0 for
  // any location but its own).
  int32_t PathPassCount(const GameState& Game, int32_t LocationIndex, int32_t PathIndex) const {
    return ::PathPassCount(*Prepared, Game, LocationIndex, PathIndex);
  }

private:
  std::shared_ptr<const CompiledQuest> Prepared;
  std::unique_ptr<RuleScratch> Buffers;
};
