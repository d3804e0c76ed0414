#pragma once
// The page's side of the player: what the window does between the engine
// and its controls (play/GameRules.h), without controls. It holds the
// quest opened last and the game in play, turns the page's clicks and keys
// into engine commands in the window's order, and hands the screen back as
// one JSON value (the keys scripted play's transcript writes, and what only
// a front end needs: the highlight, the buttons, the events, the autosave).
//
// The page's dialogs never block: a command that would ask (the name box,
// a yes/no question) is split in two, and the page calls the second half
// with the answer.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "session/PlaySession.h"

class PageSession {
public:
  // The window as it opens: the generator seeded, "load a quest first".
  explicit PageSession(uint64_t Seed);
  ~PageSession();
  PageSession(const PageSession&) = delete;
  PageSession& operator=(const PageSession&) = delete;

  // The load command for a file the page read: a quest that does not load
  // is reported in the window's words and changes nothing of the game.
  // True when it loaded and can be started (the autosave may be offered).
  bool Open(const std::string& FileName, std::vector<uint8_t> Bytes);
  // The start command, in the two halves around the name box: the waiting
  // turn given up and the panel emptied, then the game started with the
  // name typed (empty: cancelled, the quest's own name).
  void PrepareStart();
  void Start(const std::string& PlayerName);
  // Answer K (1..8) clicked; false when it is not on the screen or greyed.
  bool Click(int32_t K);
  // The pointer rests on answer K.
  void Point(int32_t K);
  // Up and Down: the highlight moves over the answers that can be taken.
  void MoveHighlight(int32_t Step);
  // Enter and Space: the highlighted answer.
  bool TakeHighlighted();
  // "<" and Backspace; false when no step is left.
  bool StepBack();

  // The game as the desktop's save file holds it; false with a message
  // event when there is nothing to save yet.
  bool Save(std::vector<uint8_t>& Bytes);
  // A save file (its name for the messages) continues in place of the game.
  bool Restore(const std::string& FileName, const std::vector<uint8_t>& Bytes);
  // What the autosave should do as the page goes away: "save",
  // "saveIfNone" (only when the quest has no autosave yet) or "".
  std::string CloseAutosave() const;

  // The quest's identity for its autosave, as the desktop names the file.
  std::string QuestKey() const;
  bool GameInProgress() const { return Game().InProgress(); }
  bool StartVisible() const { return StartShown; }

  // The screen and what happened since the last call, as one JSON value;
  // Done tells whether the command asked for was performed.
  std::string TakeScreen(bool Done = true);
  // The story log as JSON: [{"text","blue","answer"}...], and as the
  // window's log file writes it.
  std::string StoryLogJson() const;
  std::string StoryLogText() const;

private:
  void Show(GameEvents& Reported);
  void Message(const std::string& Text);
  void Redraw();
  bool CanTakeAnswer(int32_t K) const;
  void ShowNotice(const char16_t* Text);
  void Autosave(AutosaveStep Step);

  // The quest, the rules and the game in play: changed only through the
  // session and the rules' commands, read through Game().
  PlaySession Session;
  GameState& State;
  const GameState& Game() const { return Session.Game(); }
  std::string Caption;
  bool StartShown = false;
  bool BackShown = false;
  bool Closed = false;

  // Since the last TakeScreen: the events as JSON objects, and what the
  // autosave is to do ("save", "saveIfNone", "remove" or "").
  std::vector<std::string> Pending;
  std::string AutosaveAction;
  GameEvents Events;
};
