/*
 * Takes the running game into a TSavedGame, undoes one turn in such a copy, and puts a copy back
 * into the player's fields and controls. While a turn runs, the Record methods note old values in
 * OpenRecord, so they must be called before the value changes. StepBack then captures the game,
 * reverts it by the newest record and applies it. Saving shares the same capture, and restoring
 * the same ApplyGame. Location and path tables count from 1 in TSavedGame, with slot 0 unused, but
 * from 0 in the player.
 */
#include <algorithm>

#include "formula/SharedRandom.h"
#include "play/PlayerWindow.h"
#include "quest/Quest.h"
#include "support/CodePage.h"

TGameScreen PlayerWindow::CaptureScreen() const {
  TGameScreen S;
  S.GameState = GameState;
  S.CurLocation = CurLocation;
  S.CurPath = CurPath;
  S.AutoPath = AutoPath;
  S.Days = Days;
  S.CriticalPar = CriticalPar;
  S.LastLocIndex = LastLocIndex;
  S.LastPathIndex = LastPathIndex;
  S.HistoryTop = HistoryTop;
  S.HistoryRowsUsed = HistoryRowsUsed;
  S.Pending = PendingAction;
  S.ParValues = ParValues;
  S.PathBefore = PathBefore;
  S.ParVisible = ParVisible;
  S.CriticalText = CriticalText;
  S.SDTText = SDTText;
  S.NeedContinue = NeedContinue;
  S.Proceeded = Proceeded;
  S.UndoButtonEnabled = HistoryHasSteps;
  S.GameOver = GameOver;
  S.Story = ShownStory;
  S.StoryColoured = StoryColoured;
  S.Panel = ParameterPanel->Caption();
  // Answer labels count from 1, and captions and enabled states are read back from the controls
  // themselves.
  for (int32_t k = 1; k <= AnswerCount && k <= MaxAnswers; ++k) {
    S.Answers.push_back({AnswerPath[k], AnswerLabels[k]->Caption(), AnswerLabels[k]->Enabled()});
  }
  S.AnswerPath = AnswerPath;
  S.SelectedAnswer = SelectedAnswer;
  S.HighlightedAnswer = HighlightedAnswer;
  // The size alone is enough to undo a turn, because RevertStep and ApplyGame cut the log back to
  // it.
  S.StoryLogSize = StoryLogEntries.size();
  return S;
}

THistoryRow PlayerWindow::HistoryRow(int32_t Row) const {
  return History[Row];
}

// Gives 0 when no quest is compiled. Callers treat 0 or less as a path without a usable start and
// keep no pass count for it.
int32_t PlayerWindow::FromIndexOf(int32_t PathIndex) const {
  return Compiled ? Compiled->FromIndex(PathIndex) : 0;
}

TSavedGame PlayerWindow::CaptureGame() const {
  TSavedGame G;
  G.QuestName = AnsiToWide(QuestFileName);
  G.RandomState = Random.GetState();
  G.Ranger = Game->Ranger.Text;
  G.QuestDescription = Game->QuestDescription.Text;
  G.Screen = CaptureScreen();
  const int32_t locationCount = std::min(Game->LocationCount, MaxLocations);
  // One extra element for the unused slot 0: three locations give four elements, and location 3
  // comes from NextText[2]. A location the player has no entry for gets text number 1 and an empty
  // text.
  G.NextText.assign(static_cast<size_t>(locationCount) + 1, 1);
  G.CurrentText.assign(static_cast<size_t>(locationCount) + 1, std::u16string());
  for (int32_t i = 1; i <= locationCount; ++i) {
    G.NextText[i] = i <= static_cast<int32_t>(NextText.size()) ? NextText[i - 1] : 1;
    G.CurrentText[i] = i <= static_cast<int32_t>(CurrentText.size()) ? CurrentText[i - 1] : u"";
  }
  const int32_t pathCount = std::min(Game->PathCount, MaxPaths);
  G.Passes.assign(static_cast<size_t>(pathCount) + 1, 0);
  for (int32_t j = 1; j <= pathCount; ++j) {
    const int32_t from = FromIndexOf(j);
    G.Passes[j] = from > 0 && j <= static_cast<int32_t>(Passes.size()) ? Passes[j - 1] : 0;
  }
  // Row HistoryRowsUsed is included, so a value of 4 copies five rows, 0 to 4. RevertStep counts
  // rows the same way.
  for (int32_t r = 0; r <= HistoryRowsUsed; ++r) {
    G.HistoryRows.push_back(HistoryRow(r));
  }
  G.StoryLog = StoryLogEntries;
  // A turn waiting for "Далее" is half done: the game is taken as it stood
  // before that turn's answer.
  if (InContinueWait && OpenRecord != nullptr) {
    RevertStep(G, *OpenRecord);
  }
  return G;
}

TSavedGame PlayerWindow::CaptureGameWithSteps() const {
  TSavedGame G = CaptureGame();
  G.Steps = StepBackStack;
  // The waiting turn's own record went into the game as it stood before it.
  if (InContinueWait && OpenRecord != nullptr && !G.Steps.empty()) {
    // If it stayed on the stack, the first step back after loading would undo the same turn a
    // second time.
    G.Steps.pop_back();
  }
  return G;
}

// Steps back may come from a save file: every index is checked against the
// tables, so that a record that does not fit them cannot write outside.
void PlayerWindow::RevertStep(TSavedGame& G, const TStepBackRecord& Record) const {
  G.Screen = Record.Screen;
  // Newest first, so that the oldest value wins when a path was recorded more than once. Records
  // (5, 2) and (5, 3) write 3 and then 2, the count before the turn.
  for (auto it = Record.Passes.rbegin(); it != Record.Passes.rend(); ++it) {
    if (it->first > 0 && static_cast<size_t>(it->first) < G.Passes.size()) {
      G.Passes[it->first] = it->second;
    }
  }
  for (const TStepBackRecord::TLocationText& text : Record.Texts) {
    if (text.Location > 0 && static_cast<size_t>(text.Location) < G.NextText.size() &&
        static_cast<size_t>(text.Location) < G.CurrentText.size()) {
      G.NextText[text.Location] = text.NextText;
      G.CurrentText[text.Location] = text.CurrentText;
    }
  }
  // The clamp keeps a negative row count from turning into a huge size_t.
  const size_t rows = static_cast<size_t>(std::max(Record.Screen.HistoryRowsUsed + 1, 0));
  // Grows the table before the old rows are written, since those beyond its end would be skipped.
  // It is cut only afterwards: with HistoryRowsUsed of 3 in the record, six rows end as four.
  if (G.HistoryRows.size() < rows) {
    G.HistoryRows.resize(rows);
  }
  for (auto it = Record.HistoryRows.rbegin(); it != Record.HistoryRows.rend(); ++it) {
    if (it->first >= 0 && static_cast<size_t>(it->first) < G.HistoryRows.size()) {
      G.HistoryRows[it->first] = it->second;
    }
  }
  G.HistoryRows.resize(rows);
  // The minimum lets the log shrink but never grow by empty entries.
  G.StoryLog.resize(std::min(G.StoryLog.size(), Record.Screen.StoryLogSize));
}

// With WithStoryLog the log is replaced by the one in G, as a restore needs; without it the
// player's own log is merely cut to the saved size, as a step back needs. The random generator is
// not touched.
void PlayerWindow::ApplyGame(const TSavedGame& G, bool WithStoryLog) {
  const TGameScreen& S = G.Screen;
  Game->Ranger.Text = G.Ranger;
  Game->QuestDescription.Text = G.QuestDescription;
  const int32_t locationCount = std::min(Game->LocationCount, MaxLocations);
  NextText.assign(static_cast<size_t>(locationCount), 1);
  CurrentText.assign(static_cast<size_t>(locationCount), std::u16string());
  // Locations missing from G keep the defaults assigned above.
  for (int32_t i = 1; i <= locationCount && i < static_cast<int32_t>(G.NextText.size()); ++i) {
    NextText[i - 1] = G.NextText[i];
    CurrentText[i - 1] = G.CurrentText[i];
  }
  Passes.assign(static_cast<size_t>(std::min(Game->PathCount, MaxPaths)), 0);
  for (int32_t j = 1;
       j < static_cast<int32_t>(G.Passes.size()) && j <= static_cast<int32_t>(Passes.size()); ++j) {
    if (FromIndexOf(j) > 0) {
      Passes[j - 1] = G.Passes[j];
    }
  }
  for (int32_t r = 0; r < static_cast<int32_t>(G.HistoryRows.size()); ++r) {
    History[r] = G.HistoryRows[r];
  }

  GameState = S.GameState;
  CurLocation = S.CurLocation;
  CurPath = S.CurPath;
  AutoPath = S.AutoPath;
  Days = S.Days;
  CriticalPar = S.CriticalPar;
  LastLocIndex = S.LastLocIndex;
  LastPathIndex = S.LastPathIndex;
  HistoryTop = S.HistoryTop;
  HistoryRowsUsed = S.HistoryRowsUsed;
  PendingAction = S.Pending;
  ParValues = S.ParValues;
  PathBefore = S.PathBefore;
  ParVisible = S.ParVisible;
  CriticalText = S.CriticalText;
  SDTText = S.SDTText;
  ColorSpanCount = 0;
  NeedContinue = S.NeedContinue;
  Proceeded = S.Proceeded;
  GameOver = S.GameOver;
  HistoryHasSteps = S.UndoButtonEnabled;
  // The parameter values have just been replaced, so a panel cached for the old ones must not be
  // reused.
  PanelCacheValid = false;

  if (WithStoryLog) {
    StoryLogEntries = G.StoryLog;
  } else {
    StoryLogEntries.resize(std::min(StoryLogEntries.size(), S.StoryLogSize));
  }
  StoryLogChanged();

  ShowStory(S.Story, S.StoryColoured);
  ParameterPanel->SetCaption(S.Panel);
  StatusPanel->SetVisible(false);
  ClearAnswers();
  for (const TShownAnswer& answer : S.Answers) {
    AddAnswerCaption(answer.PathIndex, answer.Caption, answer.Enabled);
  }
  // Set after the captions are added, so that the saved table stands whatever the calls above put
  // there.
  AnswerPath = S.AnswerPath;
  DrawHighlight(S.HighlightedAnswer);
  SelectedAnswer = S.SelectedAnswer;
  HighlightedAnswer = S.HighlightedAnswer;
}

bool PlayerWindow::CanStepBack() const {
  return GameOfLoadedQuest && !StepBackStack.empty();
}

void PlayerWindow::StepBack() {
  if (!CanStepBack()) {
    return;
  }
  // A deferred call enters StepBack again from the top, so CanStepBack is checked anew when it
  // runs.
  if (DeferWhileWaiting(&PlayerWindow::StepBack)) {
    return;
  }
  TSavedGame game = CaptureGame();
  RevertStep(game, StepBackStack.back());
  StepBackStack.pop_back();
  // Random numbers are not rewound: after a step back, the same answer may lead to a different
  // draw.
  ApplyGame(game, false);
  UpdateStepBackButton();
  // Brings the autosave in line with the earlier screen. After a finished game, whose autosave was
  // removed, this writes one again if the restored screen has answers.
  AutosaveAfterTurn();
}

void PlayerWindow::UpdateStepBackButton() {
  BackButton->SetEnabled(CanStepBack());
}

// Drops the open record together with the stack, so that later Record calls do nothing until a new
// one is opened.
void PlayerWindow::ForgetSteps() {
  StepBackStack.clear();
  OpenRecord = nullptr;
  ScreenBeforeAnswer.reset();
  UpdateStepBackButton();
}

// Call it before the count changes. Repeated passes in one turn each add an entry, which
// RevertStep sorts out by going backwards.
void PlayerWindow::RecordPassCount(int32_t PathIndex) {
  if (OpenRecord == nullptr) {
    return;
  }
  const int32_t from = FromIndexOf(PathIndex);
  if (from > 0) {
    OpenRecord->Passes.emplace_back(PathIndex, Passes[PathIndex - 1]);
  }
}

void PlayerWindow::RecordLocationText(int32_t LocationIndex) {
  if (OpenRecord == nullptr || LocationIndex <= 0) {
    return;
  }
  // The flags are indexed by the location number itself and grow on demand. They apply to one
  // turn: a flag left set from an earlier turn would keep the text out of the new record.
  if (TextRecorded.size() <= static_cast<size_t>(LocationIndex)) {
    TextRecorded.resize(static_cast<size_t>(LocationIndex) + 1, false);
  }
  if (TextRecorded[LocationIndex]) {
    return; // the first contents of this turn are the ones to go back to
  }
  TextRecorded[LocationIndex] = true;
  OpenRecord->Texts.push_back(
      {LocationIndex, NextText[LocationIndex - 1], CurrentText[LocationIndex - 1]});
}

// Call it before the row is overwritten and before HistoryRowsUsed is raised. With HistoryRowsUsed
// of 4, row 4 is kept but row 5 is not, because RevertStep cuts it off anyway.
void PlayerWindow::RecordHistoryRow(int32_t Row) {
  // A row above the highest one written in this game holds nothing of it;
  // only rows written before need their old contents kept.
  if (OpenRecord == nullptr || Row > HistoryRowsUsed) {
    return;
  }
  if (HistoryRecorded.size() <= static_cast<size_t>(Row)) {
    HistoryRecorded.resize(static_cast<size_t>(Row) + 1, false);
  }
  // A second write in the same turn would otherwise record contents that the turn itself produced.
  if (HistoryRecorded[Row]) {
    return;
  }
  HistoryRecorded[Row] = true;
  OpenRecord->HistoryRows.emplace_back(Row, HistoryRow(Row));
}
