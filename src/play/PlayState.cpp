#include <algorithm>

#include "formula/SharedRandom.h"
#include "play/PlayerWindow.h"
#include "quest/Quest.h"

PlayerWindow::PlayerWindow(PlatformLayer& Backend, std::optional<uint64_t> Seed)
    : Platform(Backend) {
  History.resize(HistoryRows);
  AnswerPath.fill(-1);
  CreateControls();
  InitialiseWindow();
  if (Seed) {
    Random.Seed(*Seed);
  }
}

PlayerWindow::~PlayerWindow() = default;

int32_t PlayerWindow::PathPassCount(int32_t LocationIndex, int32_t PathIndex) const {
  if (PathIndex < 1 || PathIndex > static_cast<int32_t>(Passes.size()) ||
      LocationIndex != FromIndexOf(PathIndex)) {
    return 0;
  }
  return Passes[PathIndex - 1];
}

void PlayerWindow::ProcessAction() {
  // An answer that may take a path: the screen as it stands now is what a
  // step back returns to; TakePath files it once the path is taken.
  const bool answer =
      PendingAction == TPendingKind::TakeAnswer && GameOfLoadedQuest && KeepPlayerRecords;
  if (answer && !ScreenBeforeAnswer) {
    ScreenBeforeAnswer = std::make_unique<TGameScreen>(CaptureScreen());
  }
  // However the turn ends (also abandoned), its record is closed with it.
  struct TTurnScope {
    PlayerWindow& Form;
    bool Answer;
    ~TTurnScope() {
      if (Answer) {
        Form.ScreenBeforeAnswer.reset();
        Form.OpenRecord = nullptr;
      }
    }
  } scope{*this, answer};

  if (GameState == StateJustStarted) {
    GameState = StateWalking;
  }
  AwaitingFirstAnswer = false;
  NeedContinue = false;
  switch (PendingAction) {
  case TPendingKind::TakeAnswer:
    TakeAnswer();
    break;
  case TPendingKind::SuccessMessage:
    SuccessMessage();
    break;
  case TPendingKind::FailMessage:
    FailMessage();
    break;
  case TPendingKind::Proceed:
    Proceed();
    break;
  case TPendingKind::None:
    break;
  }
  // The nested answer of a continue wait ends no turn.
  if (!InContinueWait) {
    AutosaveAfterTurn();
  }
}

void PlayerWindow::Proceed() {
  Proceeded = true;
}

// The quest does not change during a game (only the texts chosen for
// display do), so what the rules look up or evaluate on every turn is
// prepared once per quest.
void PlayerWindow::CompileQuest() {
  Compiled = std::make_shared<const CompiledQuest>(*Game);
  PanelLines.clear();
}

FormulaResult PlayerWindow::EvaluateFormula(const CompiledFormula& Prepared,
                                            const int32_t* Values) {
  return Prepared.Evaluate(Values, Random);
}

long double PlayerWindow::DrawFrom(const Range& FromRange) {
  // The range draws from the thread's generator: it is lent the game's
  // state for the draw and given its own back.
  RandomGenerator& shared = CurrentRandom();
  const uint32_t saved = shared.GetState();
  shared.SetState(Random.GetState());
  const long double value = FromRange.RandomValue();
  Random.SetState(shared.GetState());
  shared.SetState(saved);
  return value;
}

int32_t PlayerWindow::LocationIndexOf(int32_t Number) {
  if (Compiled) {
    if (const int32_t index = Compiled->LocationIndex(Number)) {
      return index;
    }
  }
  const int32_t index = Game->FindLocationIndex(Number);
  if (index == 0) {
    Platform.ShowMessage("Cannot find Location by Location Number - error");
  }
  return index;
}

const std::vector<int32_t>& PlayerWindow::PathsFrom(int32_t Number) const {
  static const std::vector<int32_t> none;
  return Compiled ? Compiled->PathsFrom(Number) : none;
}
