#include "session/PlaySession.h"

#include <utility>

#include "quest/Quest.h"
#include "quest/QuestStream.h"
#include "quest/TextField.h"
#include "support/CodePage.h"
#include "support/Exception.h"

PlaySession::PlaySession(uint64_t Seed) {
  Loaded = std::make_shared<Quest>();
  CurrentRules = std::make_unique<GameRules>(std::make_shared<const CompiledQuest>(Loaded));
  CurrentRules->SeedGame(State, Seed);
}

PlaySession::~PlaySession() = default;

void PlaySession::LoadQuest(const std::string& FileName, std::vector<uint8_t> Bytes) {
  const uint64_t fingerprint = Fingerprint(Bytes);
  QuestReader reader(FileName, std::move(Bytes));
  auto loaded = std::make_shared<Quest>();
  loaded->LoadFromReader(reader);
  // The game in play belonged to the quest just replaced.
  CurrentRules->ForgetGame(State);
  Loaded = loaded;
  CurrentRules = std::make_unique<GameRules>(std::make_shared<const CompiledQuest>(Loaded));
  LoadedFingerprint = fingerprint;
  LoadedFileName = FileName.substr(FileName.find_last_of('/') + 1);
  AwaitingFirstAnswer = false;
  StartIsWaiting = false;
}

bool PlaySession::FindStart(GameEvents& Events) {
  StartFound = CurrentRules->FindStartLocation(Events);
  return StartFound;
}

void PlaySession::PrepareStart() {
  CurrentRules->DropWaitingTurn(State);
  StartIsWaiting = false;
  CurrentRules->ClearPanel(State);
}

std::string PlaySession::BeginGame(const std::string& PlayerName) {
  return WideToAnsi(TrimText(CurrentRules->BeginNewGame(State, AnsiToWide(PlayerName))));
}

void PlaySession::StartGame(GameEvents& Events) {
  CurrentRules->FindStartLocation(Events);
  CurrentRules->StartGame(State, Events);
  StartIsWaiting = State.WaitingForContinue();
}

AutosaveStep PlaySession::FinishStart() {
  // The game given up stays in the autosave until this one's first answer.
  AwaitingFirstAnswer = true;
  AutosaveStep step = AfterTurn();
  step.OnlyIfNone = true;
  return step;
}

void PlaySession::ClickAnswer(int32_t K, GameEvents& Events) {
  // The "Далее" of the start's own turn is not yet the game's first answer.
  if (!(StartIsWaiting && State.WaitingForContinue())) {
    AwaitingFirstAnswer = false;
  }
  CurrentRules->ClickAnswer(State, K, Events);
}

AutosaveStep PlaySession::FinishAnswer(bool Closed) {
  if (State.WaitingForContinue() || Closed) {
    return {}; // the turn goes on after "Далее"
  }
  if (StartIsWaiting) {
    StartIsWaiting = false;
    return FinishStart();
  }
  return AfterTurn();
}

void PlaySession::StepBack() {
  StartIsWaiting = false;
  CurrentRules->StepBack(State);
}

AutosaveStep PlaySession::AfterTurn() const {
  if (!State.Active || LoadedFingerprint == 0 || State.WaitingForContinue()) {
    return {};
  }
  if (State.GameOver) {
    return {AutosaveStep::Kind::Remove}; // nothing is left to continue
  }
  if (State.AnswerCount <= 0) {
    return {}; // a game left without answers is not worth continuing
  }
  return {AutosaveStep::Kind::Save};
}

AutosaveStep PlaySession::OnClose() const {
  // During a wait the game is saved as it stood before the waiting turn,
  // unless the wait is the start's.
  if (!State.InProgress() || (State.WaitingForContinue() && !State.RecordOpen)) {
    return {};
  }
  return {AutosaveStep::Kind::Save, AwaitingFirstAnswer};
}

std::vector<uint8_t> PlaySession::SaveBytes() const {
  if (!State.Active || LoadedFingerprint == 0) {
    throw Exception("Нечего сохранять: сначала начните игру.");
  }
  if (State.WaitingForContinue() && !State.RecordOpen) {
    // The start of a game is waiting: there is no earlier screen to save.
    throw Exception("Игра ещё начинается: сначала выберите «Далее».");
  }
  return EncodeGame();
}

std::vector<uint8_t> PlaySession::EncodeGame() const {
  return EncodeSavedGame(CurrentRules->CaptureGameWithSteps(State, AnsiToWide(LoadedFileName)),
                         LoadedFingerprint);
}

SaveLimits PlaySession::RestoreLimits() const {
  SaveLimits limits;
  limits.LocationCount = Loaded->LocationsInUse();
  limits.PathCount = Loaded->PathsInUse();
  limits.QuestFingerprint = LoadedFingerprint;
  return limits;
}

void PlaySession::RestoreGame(const SavedGame& Saved) {
  // From here on the saved game replaces the one in play, a turn waiting
  // for "Далее" included.
  AwaitingFirstAnswer = false;
  StartIsWaiting = false;
  CurrentRules->RestoreGame(State, Saved);
}
