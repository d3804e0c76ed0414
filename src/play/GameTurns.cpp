#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "formula/Range.h"
#include "play/Turn.h"
#include "quest/Quest.h"
#include "support/CodePage.h"
#include "support/Real.h"

namespace {

// The day counter wraps around like the platform's 32-bit integers.
int32_t AddDays(int32_t Days, int32_t Cost) {
  return static_cast<int32_t>(static_cast<uint32_t>(Days) + static_cast<uint32_t>(Cost));
}

// A start value drawn from a range of 64-bit bounds, truncated toward zero
// and kept within the 32-bit value of a parameter.
int32_t StartValueFrom(Real X) {
  const Real t = Trunc(X);
  if (IsNaN(t)) {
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
  const int32_t locationCount = Game.LocationsInUse();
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

Turn::Turn(const CompiledQuest& Quest, GameState& Game, RuleScratch& Buffers, GameEvents& Out)
    : Compiled(Quest), Model(Quest.Model()), G(Game), S(Buffers), Events(Out) {}

void Turn::Message(std::string Text) {
  Events.push_back({GameEvent::Kind::Message, std::move(Text)});
}

bool GameRules::FindStartLocation(GameEvents& Events) const {
  const int32_t number = SearchStartLocation(Model());
  if (number == 0) {
    Events.push_back({GameEvent::Kind::Message, NoStartLocation});
    return false;
  }
  if (number == -1) {
    Events.push_back({GameEvent::Kind::Message, TooManyStartLocations});
    return false;
  }
  return true;
}

void Turn::StartGame() {
  GameRules::ForgetSteps(G);
  G.Waiting = {};
  G.HighlightedAnswer = 0;
  G.CurPath = 0;
  G.ParVisible.fill(true);
  const int32_t locationCount = Model.LocationsInUse();
  const int32_t pathCount = Model.PathsInUse();
  G.NextText.assign(static_cast<size_t>(locationCount), 1);
  G.CurrentText.assign(static_cast<size_t>(locationCount), {});
  G.PanelMemo.Valid = false;
  G.Passes.assign(static_cast<size_t>(pathCount), 0);
  for (int32_t j = 1; j <= pathCount; ++j) {
    // Looked up for every path, so that one out of a missing location is
    // reported at the start.
    if (LocationIndexOf(Model.Paths[j]->FromLocation) > 0) {
      G.Passes[j - 1] = Compiled.StartPasses(j);
    }
  }
  G.HistoryHasSteps = false;
  G.PathsTaken = 0;
  G.TopHistoryRow = -1;
  G.History[0].Location = -100;
  G.HistoryRowsUsed = 0;
  for (int32_t i = 1; i <= ParameterCount; ++i) {
    G.ParVisible[i] = Model.Parameters[i].Active != 0 && Model.Parameters[i].Hidden == 0;
  }
  G.CurLocation = SearchStartLocation(Model);
  if (G.CurLocation == 0 || G.CurLocation == -1) {
    Message(G.CurLocation == 0 ? NoStartLocation : TooManyStartLocations);
    Events.push_back({GameEvent::Kind::CloseWindow, {}});
    return;
  }
  G.Phase = GamePhase::JustStarted;
  G.Active = true;
  G.GameOver = false;
  G.StoryLog.clear();
  for (int32_t i = 1; i <= ParameterCount; ++i) {
    const Parameter& parameter = Model.Parameters[i];
    G.ParValues[i] = parameter.StartRange.Count > 0 ? StartValueFrom(DrawFrom(parameter.StartRange))
                                                    : parameter.StartValue;
  }
  BuildParameterPanel();
  G.History[0].Path = 0;
  G.PendingAction = PendingKind::TakeAnswer;
  S.ColorSpanCount = 0;
  G.NeedContinue = false;
  G.ComposedStory.clear();
  G.ComposedIsShown = false;
  SetStoryText(u"");
  FollowArrivals(0);
}

void Turn::ProcessAction() {
  // An answer that may take a path: the screen as it stands now is what a
  // step back returns to; TakePath files it once the path is taken.
  const bool answer = G.PendingAction == PendingKind::TakeAnswer && G.Active && G.KeepPlayerRecords;
  if (answer && !G.ScreenBeforeAnswer) {
    G.ScreenBeforeAnswer = CaptureScreen();
  }
  if (G.Phase == GamePhase::JustStarted) {
    G.Phase = GamePhase::Walking;
  }
  G.NeedContinue = false;
  switch (G.PendingAction) {
  case PendingKind::TakeAnswer:
    TakeAnswer();
    break;
  case PendingKind::SuccessMessage:
    SuccessMessage();
    break;
  case PendingKind::FailMessage:
    FailMessage();
    break;
  case PendingKind::Proceed:
    ResumeTurn();
    break;
  case PendingKind::None:
    break;
  }
  // A turn that has ended closes its step back record; a waiting one keeps
  // it open until it ends or is dropped.
  if (!G.WaitingForContinue()) {
    G.ScreenBeforeAnswer.reset();
    G.RecordOpen = false;
  }
}

void Turn::TakeAnswer() {
  if (TakePath(0) == PathTaken::Taken) {
    FollowArrivals(0);
  }
}

void Turn::FollowArrivals(int32_t Depth) {
  FollowFrom(ArriveAtLocation(Depth), Depth);
}

void Turn::FollowFrom(Arrival First, int32_t Depth) {
  for (Arrival arrival = First; arrival == Arrival::TakesAutomaticPath;
       arrival = ArriveAtLocation(++Depth)) {
    if (TakePath(Depth + 1) != PathTaken::Taken) {
      return;
    }
  }
}

void Turn::ResumeTurn() {
  // The wait is over: the text it held back is shown, and the turn goes on
  // from where it stopped.
  if (G.Waiting.Step == WaitingStep::None) {
    return;
  }
  // The text changes places with a buffer of the rules, so that both keep
  // their storage for the next wait.
  const SuspendedTurn waiting{
      G.Waiting.Step, G.Waiting.Depth, G.Waiting.Location, G.Waiting.ValuesBeforeLocation, {}};
  S.WaitingText.swap(G.Waiting.Text);
  G.Waiting.Step = WaitingStep::None;
  G.Proceeded = true;
  ComposeText(S.WaitingText);
  RenderText();
  switch (waiting.Step) {
  case WaitingStep::PathResult:
    FinishPath();
    FollowArrivals(waiting.Depth);
    break;
  case WaitingStep::LocationText:
    FollowFrom(FinishArrival(waiting.Depth, waiting.Location, waiting.ValuesBeforeLocation),
               waiting.Depth);
    break;
  case WaitingStep::FallbackText:
    G.PendingAction = PendingKind::TakeAnswer;
    ShowAnswers();
    break;
  case WaitingStep::CriticalSuccess:
    EndWithSuccess();
    break;
  case WaitingStep::CriticalFailure:
    EndWithFailure();
    break;
  case WaitingStep::None:
    break;
  }
}

Turn::Arrival Turn::ArriveAtLocation(int32_t Depth) {
  G.AutoPath = 0;
  BuildParameterPanel();

  // The path's changes first: failure wins, since success is then not
  // even looked at.
  const bool pathFail = PathFails(G.CurPath, G.ParValues, G.PathBefore);
  const bool pathSuccess = !pathFail && PathSucceeds(G.CurPath, G.ParValues, G.PathBefore);
  if (pathSuccess) {
    return ShowSuccess() ? Arrival::Waits : Arrival::Stays;
  }
  if (pathFail) {
    return ShowFail() ? Arrival::Waits : Arrival::Stays;
  }

  const int32_t L = LocationIndexOf(G.CurLocation);
  if (L <= 0) {
    // A location number that names no location: the message was shown by
    // the look-up; the game is left without answers.
    ClearAnswers();
    return Arrival::Stays;
  }
  const Location& location = *Model.Locations[L];
  const ParameterValues saved = G.ParValues;
  ApplyChanges(G.ParValues, {false, L});
  ApplyVisibilityChanges({false, L});
  if (location.TextAsFallback == 0) {
    RecordLocationText(L);
    ChooseText(L);
    // ChooseText keeps its choice trimmed.
    if (ShowText(SubstitutedForDisplay(G.CurrentText[L - 1]), WaitingStep::LocationText, Depth, L,
                 &saved)) {
      return Arrival::Waits;
    }
  }
  return FinishArrival(Depth, L, saved);
}

Turn::Arrival Turn::FinishArrival(int32_t Depth, int32_t L, const ParameterValues& Before) {
  const Location& location = *Model.Locations[L];
  G.Days = AddDays(G.Days, location.DayCost);
  BuildParameterPanel();

  const bool fail = LocationFails(L, G.ParValues, Before);
  const bool success = !fail && LocationSucceeds(L, G.ParValues, Before);
  BuildParameterPanel();
  if (success) {
    return ShowSuccess() ? Arrival::Waits : Arrival::Stays;
  }
  if (fail) {
    return ShowFail() ? Arrival::Waits : Arrival::Stays;
  }

  ClearAnswers();
  CheckLocationKind();
  if (G.Phase != GamePhase::Walking) {
    return Arrival::Stays;
  }
  const int32_t R = FindAutomaticPath();
  G.AutoPath = R;
  if (R > 0) {
    // A chain longer than the limit stops silently with no answers.
    return Depth + 1 <= AutoPathChainLimit ? Arrival::TakesAutomaticPath : Arrival::Stays;
  }
  const bool resultTextEmpty =
      G.CurPath <= 0 || TrimmedView(Model.Paths[G.CurPath]->ResultText.Text).empty();
  if (location.TextAsFallback != 0 && resultTextEmpty) {
    RecordLocationText(L);
    ChooseText(L);
    // ChooseText keeps its choice trimmed.
    if (ShowText(SubstitutedForDisplay(G.CurrentText[L - 1]), WaitingStep::FallbackText, Depth,
                 L)) {
      return Arrival::Waits;
    }
    // After a wait for "Далее" the continue action would be left pending
    // here, and the answers offered next would take no path.
    G.PendingAction = PendingKind::TakeAnswer;
  }
  ShowAnswers();
  return Arrival::Stays;
}

Turn::PathTaken Turn::TakePath(int32_t NextDepth) {
  if (G.AnswerCount <= 0 && G.AutoPath <= 0) {
    return PathTaken::None;
  }
  int32_t P = 0;
  if (G.AutoPath > 0) {
    P = G.AutoPath;
  } else if (G.SelectedAnswer > 0 && G.SelectedAnswer <= MaxCandidates) {
    P = G.AnswerPath[G.SelectedAnswer];
  }
  if (P <= 0) {
    // 0 behind the continue and closing answers; -1 for a slot not filled.
    return PathTaken::None;
  }
  if (G.ScreenBeforeAnswer) {
    // The answer takes a path: its screen becomes a step to go back to, and
    // everything this turn changes from here on is recorded in it.
    G.StepBackStack.push_back({std::move(*G.ScreenBeforeAnswer), {}, {}, {}});
    G.ScreenBeforeAnswer.reset();
    G.RecordOpen = true;
    G.TextRecorded.assign(G.TextRecorded.size(), false);
    G.HistoryRecorded.assign(G.HistoryRecorded.size(), false);
  }
  if (G.KeepPlayerRecords && G.AutoPath <= 0 && G.SelectedAnswer > 0 &&
      G.SelectedAnswer <= MaxAnswers) {
    // The log shows which answer led from one text to the next.
    LogChosenAnswer(G.Answers[G.SelectedAnswer].Caption);
  }
  const Path& path = *Model.Paths[P];
  G.LastLocIndex = LocationIndexOf(G.CurLocation);
  G.LastPathIndex = P;
  if (G.LastLocIndex > 0) {
    RecordPassCount(P);
    if (G.LastLocIndex == FromIndexOf(P)) {
      // Only the path's own location ever reads its passes.
      G.Passes[P - 1] -= 1;
      ++G.PathsTaken;
    }
  }
  G.Days = AddDays(G.Days, path.DayCost);
  RecordStep();
  G.CurLocation = path.ToLocation;
  G.PathBefore = G.ParValues;
  ApplyChanges(G.ParValues, {true, P});
  ApplyVisibilityChanges({true, P});
  if (!Compiled.AnswerText(P).empty()) {
    BuildParameterPanel();
  }
  G.CurPath = P;
  if (const std::u16string_view result = TrimmedView(path.ResultText.Text); !result.empty()) {
    if (ShowText(SubstitutedForDisplay(result), WaitingStep::PathResult, NextDepth)) {
      return PathTaken::Waits;
    }
  }
  FinishPath();
  return PathTaken::Taken;
}

void Turn::FinishPath() {
  G.Phase = GamePhase::Walking;
  G.PendingAction = PendingKind::TakeAnswer;
}

void Turn::CheckLocationKind() {
  const int32_t L = LocationIndexOf(G.CurLocation);
  if (L <= 0) {
    return;
  }
  const Location& location = *Model.Locations[L];
  if (location.IsSuccess != 0) {
    G.Phase = GamePhase::Ended;
    ClearAnswers();
    AddAnswer(0, u"Конец квеста", true);
    G.PendingAction = PendingKind::SuccessMessage;
  } else if (location.IsFail != 0) {
    G.Phase = GamePhase::Ended;
    ClearAnswers();
    AddAnswer(0, u"Игра кончилась", true);
    G.PendingAction = PendingKind::FailMessage;
  } else {
    G.Phase = GamePhase::Walking;
    G.PendingAction = PendingKind::TakeAnswer;
  }
}

bool Turn::ShowCriticalText(WaitingStep Then) {
  std::u16string text;
  if (!TrimText(G.CriticalText).empty()) {
    text = SubstituteValues(G.CriticalText, true);
  } else if (G.CriticalPar >= 1 && G.CriticalPar <= ParameterCount) {
    text = SubstituteValues(Model.Parameters[G.CriticalPar].CriticalMessage.Text, true);
  }
  return ShowText(text, Then);
}

bool Turn::ShowFail() {
  if (ShowCriticalText(WaitingStep::CriticalFailure)) {
    return true;
  }
  EndWithFailure();
  return false;
}

void Turn::EndWithFailure() {
  ClearAnswers();
  AddAnswer(0, u"Игра кончилась", true);
  G.PendingAction = PendingKind::FailMessage;
  G.Phase = GamePhase::CriticalFail;
}

bool Turn::ShowSuccess() {
  if (ShowCriticalText(WaitingStep::CriticalSuccess)) {
    return true;
  }
  EndWithSuccess();
  return false;
}

void Turn::EndWithSuccess() {
  ClearAnswers();
  // Also after a text that had to wait: the player always gets to the
  // final text and the day count.
  AddAnswer(0, u"Квест успешно завершен", true);
  G.PendingAction = PendingKind::SuccessMessage;
}

void Turn::FailMessage() {
  ClearAnswers();
  SetStoryText(u"Квест провален. Можете попробовать сыграть снова.");
  G.Panel.clear();
  G.GameOver = true;
  AppendStoryLog(G.ShownStory);
  Events.push_back({GameEvent::Kind::GameOver, {}});
}

void Turn::SuccessMessage() {
  ClearAnswers();
  SetStoryText(u"Вы успешно прошли квест. Если очень понравилось, можете сыграть снова.");
  G.Panel.clear();
  std::u16string text = G.ShownStory.Text;
  text += u"\r\nКвест длился дней: " + AnsiToWide(std::to_string(G.Days));
  if (G.Days >= 10) {
    text += u"\r\nРекомендуется понизить длительность ";
    text += u"до 10 дней или меньше.";
  }
  SetStoryText(text);
  G.GameOver = true;
  AppendStoryLog(G.ShownStory);
  Events.push_back({GameEvent::Kind::GameOver, {}});
}
