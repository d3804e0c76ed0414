#pragma once
// One game as a plain value: everything that changes while it is played,
// the screen it shows included. The rules (play/GameRules.h) change it; the
// quest it is played in stays in the compiled quest, which no game changes.
// A copy is a game of its own that plays on exactly as the original would.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "formula/SharedRandom.h"
#include "play/GameSnapshot.h"

// Where a turn stopped to wait for "Далее", and what it does once the
// player clicks it.
enum class WaitingStep : int32_t {
  None = 0,
  // The path's result text is next: then the arrivals that follow.
  PathResult,
  // A location's text is next: then the rest of that arrival.
  LocationText,
  // A location's text shown after its answers were found wanting: then its
  // answers.
  FallbackText,
  // The text of a critical parameter (or the fallback's): then the closing
  // answer of a success or a failure.
  CriticalSuccess,
  CriticalFailure,
};

// A turn suspended at a continue wait. The text it will show next is kept
// as it was substituted when the wait began.
struct SuspendedTurn {
  WaitingStep Step = WaitingStep::None;
  int32_t Depth = 0;    // automatic paths taken so far in the chain
  int32_t Location = 0; // index of the location being arrived at
  ParameterValues ValuesBeforeLocation{};
  std::u16string Text;
};

// One line of the parameter panel as last built for its parameter.
struct PanelLine {
  bool Valid = false;
  bool Plain = false;
  int32_t Value = 0;
  std::u16string Text; // with its line break
  std::string Utf8;
};

// The last panel built, reusable while it holds no formula.
struct PanelCache {
  bool Valid = false;
  ParameterValues Values{};
  ParameterSwitches Visible{};
  std::string Caption;
  std::vector<PanelLine> Lines; // parameter i at i - 1
};

struct GameState {
  static constexpr int32_t MaxAnswers = 8;
  static constexpr int32_t MaxCandidates = 50;
  static constexpr int32_t HistoryRows = 501; // rows 0..500; 0..498 are used

  GameState() {
    // Rows are added as a game writes them; the room for all of them is
    // taken at once, so that a click never has to move them.
    History.reserve(HistoryRows);
    History.resize(1);
    AnswerPath.fill(-1);
  }

  // The two texts of the quest a game makes its own: the player's name and
  // the description with its tags substituted.
  std::u16string Ranger;
  std::u16string QuestDescription;

  GamePhase Phase = GamePhase::None;
  int32_t CurLocation = 0; // Number of the current location
  int32_t CurPath = 0;     // index of the path last taken
  int32_t AutoPath = 0;
  ParameterValues ParValues{};
  ParameterSwitches ParVisible{};
  ParameterValues PathBefore{}; // values just before the last path's changes
  int32_t Days = 0;
  // What the next click on an answer does.
  PendingKind PendingAction = PendingKind::None;
  std::u16string CriticalText;
  int32_t CriticalPar = 0;
  // Every draw of the rules comes from here, in the order the scripted-play
  // contract fixes.
  RandomGenerator Random;

  // Remaining passes of path j at j - 1 (kept for its own location only).
  std::vector<int32_t> Passes;
  // Location slot i at i - 1: the slot its texts are shown from in turn,
  // and the text chosen last. The choice is a view into the quest's own
  // text (the quest outlives its games and never changes), so that a long
  // text is not copied; a load empties the views with the game.
  std::vector<int32_t> NextText;
  std::vector<std::u16string_view> CurrentText;

  // The step history: a row for each path taken, automatic ones included;
  // rows 0..500, as many as any game in this state has written; rows above
  // the ones this game wrote keep what an earlier game left there. Save
  // files keep the rows and the three members after them.
  std::vector<HistoryRow> History;
  // The row the last path wrote: -1 before a game's first path, which
  // writes row 0. After row 498 the history starts over: one path writes
  // nothing and leaves it at 0, the next writes row 1.
  int32_t TopHistoryRow = -1;
  // The highest row written in this game (0 from its start).
  int32_t HistoryRowsUsed = -1;
  // TopHistoryRow > 0 as the last row written left it: set from a game's
  // second path on, and kept while the history starts over.
  bool HistoryHasSteps = false;
  // Rows written, over every game this value has played (never reset; the
  // path that starts the history over writes none): a window shows "<"
  // once it changes.
  uint64_t StepsRecorded = 0;
  // Paths taken in this game, automatic ones included: each used up one of
  // its passes. A step back or a restore does not count back; only simulate
  // reads it, where neither happens.
  int32_t PathsTaken = 0;
  int32_t LastLocIndex = 0;
  int32_t LastPathIndex = 0;

  // The text last composed for the story box, and whether the next text of
  // this turn has to wait for "Далее" first. Once it is shown it is the
  // story box's text (ComposedIsShown): it moves there rather than being
  // copied, and ComposedStory itself is only spare storage then.
  std::u16string ComposedStory;
  bool ComposedIsShown = false;
  const std::u16string& ComposedText() const {
    return ComposedIsShown ? ShownStory.Text : ComposedStory;
  }
  // The story box shows Text (not through the coloured display).
  void SetStoryText(std::u16string_view Text) {
    if (ComposedIsShown) {
      ComposedStory.swap(ShownStory.Text); // the composed text stays what it was
      ComposedIsShown = false;
    }
    ShownStory.Text.assign(Text);
    ShownStory.Blue.clear();
    ShownStory.Answer = false;
    StoryColoured = false;
    ++StoryVersion;
  }
  bool NeedContinue = false;
  bool Proceeded = false;
  SuspendedTurn Waiting;

  // --- The screen
  StoryText ShownStory;
  bool StoryColoured = false;
  // Counts every change of the story box, so a window redraws only then.
  uint64_t StoryVersion = 0;
  std::string Panel;
  std::array<ShownAnswer, MaxAnswers + 1> Answers{}; // 1..AnswerCount
  int32_t AnswerCount = 0;
  std::array<int32_t, MaxCandidates + 1> AnswerPath{}; // 1..50
  int32_t SelectedAnswer = -1;
  int32_t HighlightedAnswer = 0;
  PanelCache PanelMemo;

  // True from a start or a restore: a game of the quest is under way.
  bool Active = false;
  bool GameOver = false;

  // --- What only a player looks at (simulate turns this off)
  bool KeepPlayerRecords = true;
  // Whether the parameter panel is built. Its draws only show, and a
  // search that no one watches goes without it; a game played with a seed
  // keeps it, as those draws move its generator on.
  bool KeepPanel = true;
  // Before every answer that takes a path the game as it stands is kept,
  // and the turn records the old contents of everything it changes in the
  // large tables; a step back puts all of it back. Its size is the number
  // of steps back left: answers, not paths (the automatic paths after an
  // answer go back with it).
  std::vector<StepBackRecord> StepBackStack;
  std::optional<GameScreen> ScreenBeforeAnswer;
  // The last record belongs to the turn under way (also while it waits).
  bool RecordOpen = false;
  std::vector<bool> TextRecorded;    // per location, for the open record
  std::vector<bool> HistoryRecorded; // per row, for the open record
  // Every text the story box showed, with the answers chosen between them.
  std::vector<StoryText> StoryLog;

  bool WaitingForContinue() const { return Waiting.Step != WaitingStep::None; }
  bool CanStepBack() const { return Active && !StepBackStack.empty(); }
  // True while the game has answers to click (a save is worth continuing).
  bool InProgress() const {
    return Active && !GameOver && (AnswerCount > 0 || WaitingForContinue());
  }
};
