/*
 * Moves a whole game between the live GameState and a SavedGame, and undoes turns by means of
 * small records. While a turn's record is open, the Record methods note old values in the top
 * entry of StepBackStack; RevertStep puts them back, working on a SavedGame and not on the live
 * game. A step back is therefore a capture, a revert and then ApplyGame, which restoring a save
 * uses too. The live tables of locations and paths start at index 0, those in SavedGame at 1 with
 * slot 0 unused.
 */
#include <algorithm>

#include "play/Turn.h"
#include "quest/Quest.h"

GameScreen Turn::CaptureScreen() const {
  return CaptureScreenOf(G);
}

GameScreen CaptureScreenOf(const GameState& G) {
  GameScreen S;
  S.Phase = G.Phase;
  S.CurLocation = G.CurLocation;
  S.CurPath = G.CurPath;
  S.AutoPath = G.AutoPath;
  S.Days = G.Days;
  S.CriticalPar = G.CriticalPar;
  S.LastLocIndex = G.LastLocIndex;
  S.LastPathIndex = G.LastPathIndex;
  S.TopHistoryRow = G.TopHistoryRow;
  S.HistoryRowsUsed = G.HistoryRowsUsed;
  S.Pending = G.PendingAction;
  S.ParValues = G.ParValues;
  S.PathBefore = G.PathBefore;
  S.ParVisible = G.ParVisible;
  S.CriticalText = G.CriticalText;
  // RenderText swaps the composed text into the box and leaves the older one in ComposedStory, so
  // that field is not read directly here.
  S.ComposedStory = G.ComposedText();
  S.NeedContinue = G.NeedContinue;
  S.Proceeded = G.Proceeded;
  S.UndoButtonEnabled = G.HistoryHasSteps;
  S.GameOver = G.GameOver;
  S.Story = G.ShownStory;
  S.StoryColoured = G.StoryColoured;
  S.Panel = G.Panel;
  for (int32_t k = 1; k <= G.AnswerCount && k <= GameState::MaxAnswers; ++k) {
    S.Answers.push_back(G.Answers[k]);
  }
  S.AnswerPath = G.AnswerPath;
  S.SelectedAnswer = G.SelectedAnswer;
  S.HighlightedAnswer = G.HighlightedAnswer;
  // The length is enough for a step back: entries are added at the log's end, so cutting it to
  // this length gives the earlier log.
  S.StoryLogSize = G.StoryLog.size();
  return S;
}

int32_t Turn::FromIndexOf(int32_t PathIndex) const {
  return Compiled.FromIndex(PathIndex);
}

// Call it before the count changes. A path passed twice in one turn gets two entries, which
// RevertStep sorts out by reading them backwards.
void Turn::RecordPassCount(int32_t PathIndex) {
  if (!G.RecordOpen) {
    return;
  }
  const int32_t from = FromIndexOf(PathIndex);
  if (from > 0) {
    G.StepBackStack.back().Passes.emplace_back(PathIndex, G.Passes[PathIndex - 1]);
  }
}

void Turn::RecordLocationText(int32_t LocationIndex) {
  if (!G.RecordOpen || LocationIndex <= 0) {
    return;
  }
  if (G.TextRecorded.size() <= static_cast<size_t>(LocationIndex)) {
    G.TextRecorded.resize(static_cast<size_t>(LocationIndex) + 1, false);
  }
  if (G.TextRecorded[LocationIndex]) {
    return; // the first contents of this turn are the ones to go back to
  }
  G.TextRecorded[LocationIndex] = true;
  G.StepBackStack.back().Texts.push_back({LocationIndex, G.NextText[LocationIndex - 1],
                                          std::u16string(G.CurrentText[LocationIndex - 1])});
}

// Call it before the row is overwritten and before HistoryRowsUsed is raised, or a new row would
// pass for an old one.
void Turn::RecordHistoryRow(int32_t Row) {
  // A row above the highest one written in this game holds nothing of it;
  // only rows written before need their old contents kept.
  if (!G.RecordOpen || Row > G.HistoryRowsUsed) {
    return;
  }
  if (G.HistoryRecorded.size() <= static_cast<size_t>(Row)) {
    G.HistoryRecorded.resize(static_cast<size_t>(Row) + 1, false);
  }
  if (G.HistoryRecorded[Row]) {
    return;
  }
  G.HistoryRecorded[Row] = true;
  G.StepBackStack.back().HistoryRows.emplace_back(Row, G.History[Row]);
}

namespace {

// Steps back may come from a save file: every index is checked against the
// tables, so that a record that does not fit them cannot write outside.
void RevertStep(SavedGame& Saved, const StepBackRecord& Record) {
  Saved.Screen = Record.Screen;
  // Backwards, so that the oldest value is written last and stays: entries (7, 2) and (7, 3) set
  // path 7 to 3, then to 2, its count before the turn.
  for (auto it = Record.Passes.rbegin(); it != Record.Passes.rend(); ++it) {
    if (it->first > 0 && static_cast<size_t>(it->first) < Saved.Passes.size()) {
      Saved.Passes[it->first] = it->second;
    }
  }
  for (const StepBackRecord::LocationText& text : Record.Texts) {
    if (text.Location > 0 && static_cast<size_t>(text.Location) < Saved.NextText.size() &&
        static_cast<size_t>(text.Location) < Saved.CurrentText.size()) {
      Saved.NextText[text.Location] = text.NextText;
      Saved.CurrentText[text.Location] = text.CurrentText;
    }
  }
  // Rows 0 to HistoryRowsUsed, so 4 used means 5 entries; the max keeps a negative number from
  // turning into a huge size. The list is grown before the old rows go in, as the bounds check
  // would otherwise skip them, and cut afterwards to drop rows the turn added.
  const size_t rows = static_cast<size_t>(std::max(Record.Screen.HistoryRowsUsed + 1, 0));
  if (Saved.HistoryRows.size() < rows) {
    Saved.HistoryRows.resize(rows);
  }
  for (auto it = Record.HistoryRows.rbegin(); it != Record.HistoryRows.rend(); ++it) {
    if (it->first >= 0 && static_cast<size_t>(it->first) < Saved.HistoryRows.size()) {
      Saved.HistoryRows[it->first] = it->second;
    }
  }
  Saved.HistoryRows.resize(rows);
  Saved.StoryLog.resize(std::min(Saved.StoryLog.size(), Record.Screen.StoryLogSize));
}

} // namespace

SavedGame GameRules::CaptureGame(const GameState& Game, const std::u16string& QuestName) const {
  const Quest& model = Model();
  SavedGame saved;
  saved.QuestName = QuestName;
  saved.RandomState = Game.Random.GetState();
  saved.Ranger = Game.Ranger;
  saved.QuestDescription = Game.QuestDescription;
  saved.Screen = CaptureScreenOf(Game);
  const int32_t locationCount = model.LocationsInUse();
  // One entry more than there are locations, so that location 3 sits at index 3 here and at index
  // 2 in the game. Locations the game's tables do not reach get text slot 1 and an empty text.
  saved.NextText.assign(static_cast<size_t>(locationCount) + 1, 1);
  saved.CurrentText.assign(static_cast<size_t>(locationCount) + 1, std::u16string());
  for (int32_t i = 1; i <= locationCount; ++i) {
    saved.NextText[i] = i <= static_cast<int32_t>(Game.NextText.size()) ? Game.NextText[i - 1] : 1;
    if (i <= static_cast<int32_t>(Game.CurrentText.size())) {
      saved.CurrentText[i].assign(Game.CurrentText[i - 1]);
    }
  }
  const int32_t pathCount = model.PathsInUse();
  saved.Passes.assign(static_cast<size_t>(pathCount) + 1, 0);
  for (int32_t j = 1; j <= pathCount; ++j) {
    const int32_t from = Compiled().FromIndex(j);
    saved.Passes[j] =
        from > 0 && j <= static_cast<int32_t>(Game.Passes.size()) ? Game.Passes[j - 1] : 0;
  }
  // Needs History to hold HistoryRowsUsed + 1 rows; RecordStep and ApplyGame both see to that.
  for (int32_t r = 0; r <= Game.HistoryRowsUsed; ++r) {
    saved.HistoryRows.push_back(Game.History[r]);
  }
  saved.StoryLog = Game.StoryLog;
  // A turn waiting for "Далее" is half done: the game is taken as it stood
  // before that turn's answer.
  if (Game.WaitingForContinue() && Game.RecordOpen) {
    // RecordOpen has to mean that the stack is not empty, as back() is called without a check.
    // RandomState is not part of the record and stays as the half-done turn left it.
    RevertStep(saved, Game.StepBackStack.back());
  }
  return saved;
}

SavedGame GameRules::CaptureGameWithSteps(const GameState& Game,
                                          const std::u16string& QuestName) const {
  SavedGame saved = CaptureGame(Game, QuestName);
  saved.Steps = Game.StepBackStack;
  // The waiting turn's own record went into the game as it stood before it.
  if (Game.WaitingForContinue() && Game.RecordOpen && !saved.Steps.empty()) {
    // With three records and the third open, two are kept. Left in, the third would make the first
    // step back after a restore lead to the very state just restored.
    saved.Steps.pop_back();
  }
  return saved;
}

namespace {

// The choice is kept as a view into the quest: the slot whose text (as the
// choice trims it) is Text. Every saved choice is one (the quest is checked
// by its fingerprint), so none is lost; anything else counts as none.
std::u16string_view QuestTextOf(const Location& Place, const std::u16string& Text) {
  if (Text.empty()) {
    return {};
  }
  for (int32_t k = 1; k <= Location::TextCount; ++k) {
    const std::u16string_view slot = TrimmedView(Place.Texts[k].Text);
    if (slot == Text) {
      // The view returned points into the quest, not into Text: StepBack passes a local SavedGame,
      // whose strings are gone when it returns.
      return slot;
    }
  }
  return {};
}

// The game becomes the one Saved holds, the story log kept or cut back.
void ApplyGame(const CompiledQuest& Compiled, GameState& Game, const SavedGame& Saved,
               bool WithStoryLog) {
  const Quest& Model = Compiled.Model();
  const GameScreen& S = Saved.Screen;
  Game.Ranger = Saved.Ranger;
  Game.QuestDescription = Saved.QuestDescription;
  const int32_t locationCount = Model.LocationsInUse();
  Game.NextText.assign(static_cast<size_t>(locationCount), 1);
  Game.CurrentText.assign(static_cast<size_t>(locationCount), {});
  for (int32_t i = 1; i <= locationCount && i < static_cast<int32_t>(Saved.NextText.size()); ++i) {
    Game.NextText[i - 1] = Saved.NextText[i];
    if (i < static_cast<int32_t>(Saved.CurrentText.size())) {
      Game.CurrentText[i - 1] = QuestTextOf(*Model.Locations[i], Saved.CurrentText[i]);
    }
  }
  Game.Passes.assign(static_cast<size_t>(Model.PathsInUse()), 0);
  for (int32_t j = 1; j < static_cast<int32_t>(Saved.Passes.size()) &&
                      j <= static_cast<int32_t>(Game.Passes.size());
       ++j) {
    if (Compiled.FromIndex(j) > 0) {
      Game.Passes[j - 1] = Saved.Passes[j];
    }
  }
  // History only grows here. Rows past HistoryRowsUsed may hold old contents, which
  // RecordHistoryRow ignores, but the row HistoryRowsUsed itself must exist for CaptureGame.
  const size_t rows =
      std::max(Saved.HistoryRows.size(), static_cast<size_t>(std::max(S.HistoryRowsUsed + 1, 1)));
  if (Game.History.size() < rows) {
    Game.History.resize(rows);
  }
  for (int32_t r = 0; r < static_cast<int32_t>(Saved.HistoryRows.size()); ++r) {
    Game.History[r] = Saved.HistoryRows[r];
  }

  Game.Phase = S.Phase;
  Game.CurLocation = S.CurLocation;
  Game.CurPath = S.CurPath;
  Game.AutoPath = S.AutoPath;
  Game.Days = S.Days;
  Game.CriticalPar = S.CriticalPar;
  Game.LastLocIndex = S.LastLocIndex;
  Game.LastPathIndex = S.LastPathIndex;
  Game.TopHistoryRow = S.TopHistoryRow;
  Game.HistoryRowsUsed = S.HistoryRowsUsed;
  Game.PendingAction = S.Pending;
  Game.ParValues = S.ParValues;
  Game.PathBefore = S.PathBefore;
  Game.ParVisible = S.ParVisible;
  Game.CriticalText = S.CriticalText;
  Game.ComposedStory = S.ComposedStory;
  Game.ComposedIsShown = false;
  Game.NeedContinue = S.NeedContinue;
  Game.Proceeded = S.Proceeded;
  Game.GameOver = S.GameOver;
  Game.HistoryHasSteps = S.UndoButtonEnabled;
  Game.PanelMemo.Valid = false;
  Game.Waiting = {};

  if (WithStoryLog) {
    Game.StoryLog = Saved.StoryLog;
  } else {
    Game.StoryLog.resize(std::min(Game.StoryLog.size(), S.StoryLogSize));
  }

  Game.ShownStory = S.Story;
  Game.StoryColoured = S.StoryColoured;
  ++Game.StoryVersion;
  Game.Panel = S.Panel;
  Game.AnswerCount = 0;
  for (const ShownAnswer& answer : S.Answers) {
    if (Game.AnswerCount < GameRules::MaxAnswers) {
      Game.Answers[++Game.AnswerCount] = answer;
    }
  }
  Game.AnswerPath = S.AnswerPath;
  Game.SelectedAnswer = S.SelectedAnswer;
  Game.HighlightedAnswer = S.HighlightedAnswer;
}

} // namespace

void GameRules::RestoreGame(GameState& Game, const SavedGame& Saved) const {
  ForgetSteps(Game);
  DropWaitingTurn(Game);
  Game.Active = true;
  ApplyGame(Compiled(), Game, Saved, true);
  Game.Random.SetState(Saved.RandomState);
  // Must come after ForgetSteps, which empties the stack. The indexes in these records are checked
  // when RevertStep uses them.
  Game.StepBackStack = Saved.Steps;
}

// The random generator is left alone: ApplyGame does not set it, so draws after a step back go on
// from the current state instead of repeating.
void GameRules::StepBack(GameState& Game) {
  if (!Game.CanStepBack()) {
    return;
  }
  DropWaitingTurn(Game);
  // With the waiting turn's record closed above, CaptureGame takes the game as it stands; the
  // record is still on the stack and is undone next.
  SavedGame saved = CaptureGame(Game, {});
  RevertStep(saved, Game.StepBackStack.back());
  Game.StepBackStack.pop_back();
  ApplyGame(Compiled(), Game, saved, false);
}

void GameRules::ForgetSteps(GameState& Game) {
  Game.StepBackStack.clear();
  // The Record methods call back() on the stack whenever RecordOpen is set, so the flag must fall
  // together with the stack.
  Game.RecordOpen = false;
  Game.ScreenBeforeAnswer.reset();
}

void GameRules::DropWaitingTurn(GameState& Game) const {
  if (!Game.WaitingForContinue()) {
    return;
  }
  // The continue answer belongs to the turn that is given up: it goes with
  // it, so no answer is left that leads nowhere.
  Game.Waiting = {};
  Game.AnswerCount = 0;
  Game.SelectedAnswer = -1;
  Game.ScreenBeforeAnswer.reset();
  Game.RecordOpen = false;
}
