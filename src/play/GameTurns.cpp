#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "play/PlayerWindow.h"
#include "quest/Quest.h"
#include "support/CodePage.h"

namespace {

// The day counter wraps around like the platform's 32-bit integers.
int32_t AddDays(int32_t Days, int32_t Cost) {
  return static_cast<int32_t>(static_cast<uint32_t>(Days) + static_cast<uint32_t>(Cost));
}

// A start value drawn from a range of 64-bit bounds, truncated toward zero
// and kept within the 32-bit value of a parameter.
int32_t StartValueFrom(long double X) {
  const long double t = std::trunc(X);
  if (std::isnan(t)) {
    return 0;
  }
  if (t > std::numeric_limits<int32_t>::max()) {
    return std::numeric_limits<int32_t>::max();
  }
  if (t < std::numeric_limits<int32_t>::min()) {
    return std::numeric_limits<int32_t>::min();
  }
  return static_cast<int32_t>(t);
}

// Start location search: its Number, 0 when there is none, -1 when there
// are several.
int32_t SearchStartLocation(const Quest& Game) {
  int32_t number = 0;
  int32_t count = 0;
  const int32_t locationCount = std::min(Game.LocationCount, Quest::MaxLocations);
  for (int32_t i = 1; i <= locationCount; ++i) {
    if (Game.Locations[i] && Game.Locations[i]->IsStart != 0) {
      number = Game.Locations[i]->Number;
      ++count;
    }
  }
  return count > 1 ? -1 : number;
}

const char* const NoStartLocation = "Не могу найти стартовую локацию";
const char* const TooManyStartLocations = "Слишком много начальных локаций";

} // namespace

bool PlayerWindow::FindStartLocation() {
  const int32_t number = SearchStartLocation(*Game);
  if (number == 0) {
    Platform.ShowMessage(NoStartLocation);
    return false;
  }
  if (number == -1) {
    Platform.ShowMessage(TooManyStartLocations);
    return false;
  }
  return true;
}

void PlayerWindow::StartGame() {
  ForgetSteps();
  HighlightedAnswer = 0;
  CurPath = 0;
  ParVisible.fill(true);
  const int32_t locationCount = std::min(Game->LocationCount, MaxLocations);
  const int32_t pathCount = std::min(Game->PathCount, MaxPaths);
  NextText.assign(static_cast<size_t>(locationCount), 1);
  // Emptied in place: the texts keep their storage from game to game.
  CurrentText.resize(static_cast<size_t>(locationCount));
  for (std::u16string& text : CurrentText) {
    text.clear();
  }
  if (!Compiled) {
    CompileQuest();
  }
  PanelCacheValid = false;
  Passes.assign(static_cast<size_t>(pathCount), 0);
  for (int32_t j = 1; j <= pathCount; ++j) {
    const Path& path = *Game->Paths[j];
    // Looked up for every path, so that one out of a missing location is
    // reported at the start.
    const int32_t from = LocationIndexOf(path.FromLocation);
    if (from > 0) {
      Passes[j - 1] = path.PassLimit != 0 ? path.PassLimit : UnlimitedPasses;
    }
  }
  HistoryHasSteps = false;
  PathsTaken = 0;
  HistoryTop = -1;
  History[0].Location = -100;
  HistoryRowsUsed = 0;
  for (int32_t i = 1; i <= ParameterCount; ++i) {
    ParVisible[i] = Game->Parameters[i].Active != 0 && Game->Parameters[i].Hidden == 0;
  }
  CurLocation = SearchStartLocation(*Game);
  if (CurLocation == 0) {
    Platform.ShowMessage(NoStartLocation);
    Platform.Window().Close();
    return;
  }
  if (CurLocation == -1) {
    Platform.ShowMessage(TooManyStartLocations);
    Platform.Window().Close();
    return;
  }
  GameState = StateJustStarted;
  GameOfLoadedQuest = true;
  GameOver = false;
  StoryLogEntries.clear();
  StoryLogChanged();
  for (int32_t i = 1; i <= ParameterCount; ++i) {
    const Parameter& parameter = Game->Parameters[i];
    ParValues[i] = parameter.StartRange.Count > 0 ? StartValueFrom(DrawFrom(parameter.StartRange))
                                                  : parameter.StartValue;
  }
  BuildParameterPanel();
  History[0].Path = 0;
  PendingAction = TPendingKind::TakeAnswer;
  ColorSpanCount = 0;
  NeedContinue = false;
  SDTText.clear();
  SetStoryText(u"");
  StatusPanel->SetVisible(false);
  StatusPanel->Repaint();
  EnterLocation();
  StatusPanel->SetVisible(false);
  StatusPanel->Repaint();
}

void PlayerWindow::EnterLocation() {
  FollowArrivals();
}

void PlayerWindow::TakeAnswer() {
  if (TakePath()) {
    FollowArrivals();
  }
}

void PlayerWindow::FollowArrivals() {
  for (int32_t depth = 0; ArriveAtLocation(depth) == Arrival::TakesAutomaticPath; ++depth) {
    if (!TakePath()) {
      return;
    }
  }
}

PlayerWindow::Arrival PlayerWindow::ArriveAtLocation(int32_t Depth) {
  AutoPath = 0;
  BuildParameterPanel();

  // The path's changes first: failure wins, since success is then not
  // even looked at.
  const bool pathFail = PathFails(CurPath, ParValues, PathBefore);
  const bool pathSuccess = !pathFail && PathSucceeds(CurPath, ParValues, PathBefore);
  if (pathSuccess) {
    ShowSuccess();
    return Arrival::Stays;
  }
  if (pathFail) {
    ShowFail();
    return Arrival::Stays;
  }

  const int32_t L = LocationIndexOf(CurLocation);
  if (L <= 0) {
    // A location number that names no location: the message was shown by
    // the look-up; the game is left without answers.
    ClearAnswers();
    return Arrival::Stays;
  }
  Location& location = *Game->Locations[L];
  const TParValues saved = ParValues;
  ApplyChanges(ParValues, location.Deltas, {false, L});
  ApplyVisibilityChanges(location.Deltas);
  if (location.TextAsFallback == 0) {
    RecordLocationText(L);
    ChooseText(L);
    // ChooseText keeps its choice trimmed.
    SubstituteValuesInto(CurrentText[L - 1], true, ShownScratch);
    ShowText(ShownScratch);
  }
  Days = AddDays(Days, location.DayCost);
  BuildParameterPanel();

  const bool fail = LocationFails(L, ParValues, saved);
  const bool success = !fail && LocationSucceeds(L, ParValues, saved);
  BuildParameterPanel();
  if (success) {
    ShowSuccess();
    return Arrival::Stays;
  }
  if (fail) {
    ShowFail();
    return Arrival::Stays;
  }

  ClearAnswers();
  CheckLocationKind();
  if (GameState != StateWalking) {
    return Arrival::Stays;
  }
  const int32_t R = ShowPaths(true);
  AutoPath = R;
  if (R > 0) {
    // A chain longer than the limit stops silently with no answers.
    return Depth + 1 <= AutoPathChainLimit ? Arrival::TakesAutomaticPath : Arrival::Stays;
  }
  const bool resultTextEmpty =
      CurPath <= 0 || TrimmedView(Game->Paths[CurPath]->ResultText.Text).empty();
  if (location.TextAsFallback != 0 && resultTextEmpty) {
    RecordLocationText(L);
    ChooseText(L);
    // ChooseText keeps its choice trimmed.
    SubstituteValuesInto(CurrentText[L - 1], true, ShownScratch);
    ShowText(ShownScratch);
    // A wait for "Далее" here leaves the continue action pending, and the
    // answers offered next would take no path: the game would be stuck.
    PendingAction = TPendingKind::TakeAnswer;
  }
  ShowPaths(false);
  return Arrival::Stays;
}

bool PlayerWindow::TakePath() {
  if (AnswerCount <= 0 && AutoPath <= 0) {
    return false;
  }
  int32_t P = 0;
  if (AutoPath > 0) {
    P = AutoPath;
  } else if (SelectedAnswer > 0 && SelectedAnswer <= MaxCandidates) {
    P = AnswerPath[SelectedAnswer];
  }
  if (P <= 0) {
    // 0 behind the continue and closing answers; -1 for a slot not filled.
    return false;
  }
  if (ScreenBeforeAnswer) {
    // The answer takes a path: its screen becomes a step to go back to, and
    // everything this turn changes from here on is recorded in it.
    StepBackStack.push_back({std::move(*ScreenBeforeAnswer), {}, {}, {}});
    ScreenBeforeAnswer.reset();
    OpenRecord = &StepBackStack.back();
    TextRecorded.assign(TextRecorded.size(), false);
    HistoryRecorded.assign(HistoryRecorded.size(), false);
    UpdateStepBackButton();
  }
  if (KeepPlayerRecords && AutoPath <= 0 && SelectedAnswer > 0 && SelectedAnswer <= MaxAnswers) {
    // The log shows which answer led from one text to the next.
    LogChosenAnswer(AnswerLabels[SelectedAnswer]->Caption());
  }
  const Path& path = *Game->Paths[P];
  LastLocIndex = LocationIndexOf(CurLocation);
  LastPathIndex = P;
  if (LastLocIndex > 0) {
    RecordPassCount(P);
    if (LastLocIndex == FromIndexOf(P)) {
      // Only the path's own location ever reads its passes.
      Passes[P - 1] -= 1;
      ++PathsTaken;
    }
  }
  Days = AddDays(Days, path.DayCost);
  RecordStep();
  CurLocation = path.ToLocation;
  PathBefore = ParValues;
  ApplyChanges(ParValues, path.Deltas, {true, P});
  ApplyVisibilityChanges(path.Deltas);
  if (!Compiled->AnswerText(P).empty()) {
    BuildParameterPanel();
  }
  CurPath = P;
  if (const std::u16string_view result = TrimmedView(path.ResultText.Text); !result.empty()) {
    ResultScratch.assign(result);
    SubstituteValuesInto(ResultScratch, true, ShownScratch);
    ShowText(ShownScratch);
  }
  GameState = StateWalking;
  PendingAction = TPendingKind::TakeAnswer;
  return true;
}

void PlayerWindow::CheckLocationKind() {
  const int32_t L = LocationIndexOf(CurLocation);
  if (L <= 0) {
    return;
  }
  const Location& location = *Game->Locations[L];
  if (location.IsSuccess != 0) {
    GameState = StateEnded;
    ClearAnswers();
    AddAnswer(0, u"Конец квеста", true);
    PendingAction = TPendingKind::SuccessMessage;
  } else if (location.IsFail != 0) {
    GameState = StateEnded;
    ClearAnswers();
    AddAnswer(0, u"Игра кончилась", true);
    PendingAction = TPendingKind::FailMessage;
  } else {
    GameState = StateWalking;
    PendingAction = TPendingKind::TakeAnswer;
  }
}

void PlayerWindow::ShowCriticalText() {
  std::u16string text;
  if (!TrimText(CriticalText).empty()) {
    text = SubstituteValues(CriticalText, true);
  } else if (CriticalPar >= 1 && CriticalPar <= ParameterCount) {
    text = SubstituteValues(Game->Parameters[CriticalPar].CriticalMessage.Text, true);
  }
  ShowText(text);
}

void PlayerWindow::ShowFail() {
  ShowCriticalText();
  ClearAnswers();
  AddAnswer(0, u"Игра кончилась", true);
  PendingAction = TPendingKind::FailMessage;
  GameState = StateCriticalFail;
}

void PlayerWindow::ShowSuccess() {
  ShowCriticalText();
  ClearAnswers();
  // Also after a text that had to wait: the player always gets to the
  // final text and the day count.
  AddAnswer(0, u"Квест успешно завершен", true);
  PendingAction = TPendingKind::SuccessMessage;
}

void PlayerWindow::FailMessage() {
  ClearAnswers();
  SetStoryText(u"Квест провален. Можете попробовать сыграть снова.");
  ParameterPanel->SetCaption("");
  GameOver = true;
  AppendStoryLog(ShownStory);
}

void PlayerWindow::SuccessMessage() {
  ClearAnswers();
  SetStoryText(u"Вы успешно прошли квест. Если очень понравилось, можете сыграть снова.");
  ParameterPanel->SetCaption("");
  std::u16string text = StoryBox->Text();
  text += u"\r\nКвест длился дней: " + AnsiToWide(std::to_string(Days));
  if (Days >= 10) {
    text += u"\r\nРекомендуется понизить длительность ";
    text += u"до 10 дней или меньше.";
  }
  SetStoryText(text);
  GameOver = true;
  AppendStoryLog(ShownStory);
}
