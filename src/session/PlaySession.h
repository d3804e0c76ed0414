#pragma once
// The order of commands around the engine that a front end follows: the
// quest loaded last, the rules over it, the game in play and what a session
// remembers between commands (the start still waiting for "Далее", a new
// game before its first answer). The window and the page both play through
// it, so that a game and its saves are the same on either to the byte.
//
// It never blocks and does no I/O: the front end reads the files, asks the
// player, draws the screen and shows the events a command reports, and
// carries out the autosave step the session decides on.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "play/CompiledQuest.h"
#include "play/GameRules.h"
#include "play/GameState.h"
#include "play/SaveFile.h"

class Quest;

// What the autosave is to do after a command.
struct AutosaveStep {
  enum class Kind { None, Save, Remove };
  Kind What = Kind::None;
  // Only when the quest has no autosave yet: a new game before its first
  // answer must not replace the one given up.
  bool OnlyIfNone = false;

  bool operator==(const AutosaveStep&) const = default;
};

class PlaySession {
public:
  static constexpr const char16_t* LoadQuestFirst = u"Сначала загрузите квест.";
  static constexpr const char16_t* QuestLoaded = u"Квест загружен. Можно начинать играть.";

  // An empty quest until the first load, so that the engine always has one.
  explicit PlaySession(uint64_t Seed);
  ~PlaySession();
  PlaySession(const PlaySession&) = delete;
  PlaySession& operator=(const PlaySession&) = delete;

  const GameState& Game() const { return State; }
  // The game for the rules' commands the front end runs itself (notices,
  // the highlight, clearing the panel).
  GameState& MutableGame() { return State; }
  GameRules& Rules() const { return *CurrentRules; }
  const Quest& LoadedQuest() const { return *Loaded; }
  // Of the quest file loaded last (0: none loaded), and its name without
  // the folder, which save files keep to name the quest.
  uint64_t QuestFingerprint() const { return LoadedFingerprint; }
  const std::string& QuestFileName() const { return LoadedFileName; }
  // The quest loaded last has a start location: a game can start.
  bool CanStart() const { return StartFound; }
  // The start's own turn waits for "Далее": the start finishes with it.
  bool StartWaiting() const { return StartIsWaiting; }

  // --- Load
  // The quest file's bytes are read into a quest of its own, which takes
  // the place of the one loaded only once it has loaded whole: a broken
  // file raises and leaves the quest, the game and the flags as they were.
  void LoadQuest(const std::string& FileName, std::vector<uint8_t> Bytes);
  // Once the front end has drawn the load: looks for the start location
  // (its problems reported in Events) and tells whether a game can start.
  bool FindStart(GameEvents& Events);
  // The notice the story box shows after FindStart.
  const char16_t* LoadNotice() const { return StartFound ? QuestLoaded : LoadQuestFirst; }

  // --- Start, in the halves around the name box
  // The waiting turn given up and the panel emptied.
  void PrepareStart();
  // The game begun with the name typed (empty: the quest's own name); the
  // quest's description comes back for a message.
  std::string BeginGame(const std::string& PlayerName);
  // Its first turn played, the events reported in Events.
  void StartGame(GameEvents& Events);
  // After the command that finished the start's first turn (at once, or at
  // the "Далее" that ends its last wait).
  AutosaveStep FinishStart();

  // --- Turns
  // Answer K clicked (the front end has checked it can be taken).
  void ClickAnswer(int32_t K, GameEvents& Events);
  // Once the click's events are shown: what the autosave does, the start
  // finished when its wait is over; nothing while the turn goes on after
  // "Далее" or when the front end has closed.
  AutosaveStep FinishAnswer(bool Closed);
  // A step back (the front end has checked one is left).
  void StepBack();
  // After a completed turn: save, or remove the file of a finished game.
  AutosaveStep AfterTurn() const;
  // As the front end closes.
  AutosaveStep OnClose() const;

  // --- Saves
  // The game as a save file holds it; raises Exception with the reason
  // when there is nothing to save yet.
  std::vector<uint8_t> SaveBytes() const;
  // The same without the checks (the autosave decided it is worth it).
  std::vector<uint8_t> EncodeGame() const;
  // A save file can be restored only over a quest loaded and ready.
  bool CanRestore() const { return LoadedFingerprint != 0 && StartFound; }
  // What a save file of this quest must stay within.
  SaveLimits RestoreLimits() const;
  // The saved game, checked whole, replaces the one in play.
  void RestoreGame(const SavedGame& Saved);

private:
  std::shared_ptr<const Quest> Loaded;
  std::unique_ptr<GameRules> CurrentRules;
  GameState State;
  uint64_t LoadedFingerprint = 0;
  std::string LoadedFileName;
  bool StartFound = false;
  bool StartIsWaiting = false;
  // From a start to its first answer: the autosave still holds the game
  // before the start, which a close must not overwrite.
  bool AwaitingFirstAnswer = false;
};
