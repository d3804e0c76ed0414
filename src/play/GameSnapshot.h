#pragma once
// The state of a game as plain data: what step back returns to, what a save
// file holds and what a restore applies. Only what a game changes is here;
// the quest itself stays in the window's Game.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

using ParameterValues = std::array<int32_t, 49>;
using ParameterSwitches = std::array<bool, 49>;

// What the next click on an answer does (save files hold its number).
enum class PendingKind : int32_t {
  None = 0,
  TakeAnswer = 1,
  SuccessMessage = 2,
  FailMessage = 3,
  Proceed = 4
};

// Where a game stands, as the rules read it; save files and transcripts
// hold its number.
enum class GamePhase : int32_t {
  None = 0,         // no game has started
  Ended = 1,        // at a success or failure location: its closing answer is next
  Walking = 6,      // from the first answer on (a critical success leaves it so)
  JustStarted = 7,  // the first screen, before any answer
  CriticalFail = 8, // a critical value ended the game in failure
};

// One text of the story box. Blue holds the blue spans as they were
// coloured: 1-based start in UTF-16 units, length; empty spans included.
// In the story log, Answer marks the answer the player chose between texts.
struct StoryText {
  std::u16string Text;
  std::vector<std::pair<int32_t, int32_t>> Blue;
  bool Answer = false;
  bool operator==(const StoryText&) const = default;
};

// One visible answer label: the path behind it, its caption (with the
// leading hyphen and blank) and whether it can be clicked.
struct ShownAnswer {
  int32_t PathIndex = 0;
  std::string Caption;
  bool Enabled = true;
  bool operator==(const ShownAnswer&) const = default;
};

// One row of the step history.
struct HistoryRow {
  ParameterValues Values{};
  ParameterSwitches Visible{};
  int32_t Location = 0;
  int32_t LocIndex = 0;
  int32_t Path = 0;
  int32_t Days = 0;
  bool operator==(const HistoryRow&) const = default;
};

// The small part of a game: its scalar members and what the screen shows.
struct GameScreen {
  GamePhase Phase = GamePhase::None;
  int32_t CurLocation = 0;
  int32_t CurPath = 0;
  int32_t AutoPath = 0;
  int32_t Days = 0;
  int32_t CriticalPar = 0;
  int32_t LastLocIndex = 0;
  int32_t LastPathIndex = 0;
  int32_t TopHistoryRow = -1;
  int32_t HistoryRowsUsed = -1; // highest history row written in this game
  PendingKind Pending = PendingKind::None;
  ParameterValues ParValues{};
  ParameterValues PathBefore{};
  ParameterSwitches ParVisible{};
  std::u16string CriticalText;
  std::u16string ComposedStory;
  bool NeedContinue = false;
  bool Proceeded = false;
  bool UndoButtonEnabled = false;
  bool GameOver = false;
  // The story box; Coloured: it was filled through the coloured display
  // (so its text was coloured black first and its spans blue).
  StoryText Story;
  bool StoryColoured = false;
  std::string Panel;
  std::vector<ShownAnswer> Answers;     // labels 1..AnswerCount
  std::array<int32_t, 51> AnswerPath{}; // 1..50
  int32_t SelectedAnswer = -1;
  int32_t HighlightedAnswer = 0;
  size_t StoryLogSize = 0;
};

// What one answer changed in the large tables, recorded before each change
// so that a step back can put the old contents back, newest first.
struct StepBackRecord {
  GameScreen Screen; // the game as it stood when the answer was clicked
  std::vector<std::pair<int32_t, int32_t>> Passes; // path, passes before
  struct LocationText {
    int32_t Location = 0; // index
    int32_t NextText = 1;
    std::u16string CurrentText;
  };
  std::vector<LocationText> Texts;                         // first change of each location only
  std::vector<std::pair<int32_t, HistoryRow>> HistoryRows; // row, contents before
};

// A whole game: the screen plus the large tables, as a save file holds it.
struct SavedGame {
  // The file name of the quest it was played in, to name it to the player.
  std::u16string QuestName;
  uint32_t RandomState = 0;
  std::u16string Ranger;
  std::u16string QuestDescription;
  GameScreen Screen;
  // Per location 1..LocationCount (element 0 unused).
  std::vector<int32_t> NextText;
  std::vector<std::u16string> CurrentText;
  // Remaining passes of path j (1..PathCount) out of its own location; the
  // only cell of its column that a game ever sets (element 0 unused).
  std::vector<int32_t> Passes;
  // Rows 0..Screen.HistoryRowsUsed.
  std::vector<HistoryRow> HistoryRows;
  std::vector<StoryText> StoryLog;
  // The steps back, oldest first (a file written without them has none).
  std::vector<StepBackRecord> Steps;
};
