#include <algorithm>

#include "formula/SharedRandom.h"
#include "play/PlayForm.h"
#include "quest/GameContent.h"

TForm6::TForm6(TPlatform& PlatformLayer, std::optional<uint64_t> Seed)
    : Platform(PlatformLayer),
      PassCounts(static_cast<size_t>(MaxLocations + 1) * (MaxPaths + 1), 0) {
  HistParValues.resize(HistoryRows);
  HistParVisible.resize(HistoryRows);
  HistLocation.assign(HistoryRows, 0);
  HistLocIndex.assign(HistoryRows, 0);
  HistPath.assign(HistoryRows, 0);
  HistDays.assign(HistoryRows, 0);
  AnswerPath.fill(-1);
  CreateControls();
  FormCreate();
  // Only once the window stands, so that a failed start-up leaves no hook
  // to a window that never was.
  PreviousQuestMessageBox = QuestMessageBox;
  QuestMessageBox = {[](void* Window, const std::string& Text) {
                       static_cast<TForm6*>(Window)->Platform.ShowMessage(Text);
                     },
                     this};
  if (Seed) {
    CurrentRandom().Seed(*Seed);
  }
}

TForm6::~TForm6() {
  QuestMessageBox = PreviousQuestMessageBox;
}

int32_t& TForm6::PathPassCount(int32_t LocationIndex, int32_t PathIndex) {
  return PassCounts[static_cast<size_t>(LocationIndex) * (MaxPaths + 1) + PathIndex];
}

int32_t TForm6::PathPassCount(int32_t LocationIndex, int32_t PathIndex) const {
  return PassCounts[static_cast<size_t>(LocationIndex) * (MaxPaths + 1) + PathIndex];
}

void TForm6::ProcessAction() {
  // An answer that may take a path: the screen as it stands now is what a
  // step back returns to; TakePath files it once the path is taken.
  const bool answer = PendingAction == &TForm6::MakeGoPath && GameOfLoadedQuest;
  if (answer && !ScreenBeforeAnswer) {
    ScreenBeforeAnswer = std::make_unique<TGameScreen>(CaptureScreen());
  }
  // However the turn ends (also abandoned), its record is closed with it.
  struct TTurnScope {
    TForm6& Form;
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
  NeedContinue = false;
  if (PendingAction != nullptr) {
    (this->*PendingAction)();
  }
  // The nested answer of a continue wait ends no turn.
  if (!InContinueWait) {
    AutosaveAfterTurn();
  }
}

void TForm6::Proceed() {
  Proceeded = true;
}

// The quest does not change during a game (only the texts chosen for
// display do), so the look-ups that the rules repeat on every turn are
// answered from an index built at game start.
void TForm6::BuildPlayIndex() {
  LocationIndexByNumber.clear();
  PathsByFromNumber.clear();
  const int32_t locationCount = std::min(Game->LocationCount, MaxLocations);
  for (int32_t i = 1; i <= locationCount; ++i) {
    if (Game->Locations[i]) {
      LocationIndexByNumber[Game->Locations[i]->Number] = i; // the highest slot wins
    }
  }
  const int32_t pathCount = std::min(Game->PathCount, MaxPaths);
  for (int32_t j = 1; j <= pathCount; ++j) {
    if (Game->Paths[j]) {
      PathsByFromNumber[Game->Paths[j]->FromLocation].push_back(j);
    }
  }
  PlayIndexValid = true;
}

int32_t TForm6::LocationIndexOf(int32_t Number) {
  if (PlayIndexValid) {
    auto found = LocationIndexByNumber.find(Number);
    if (found != LocationIndexByNumber.end()) {
      return found->second;
    }
  }
  // Not found (or no index yet): the quest's own look-up shows its message.
  return Game->FindLocationIndex(Number);
}

const std::vector<int32_t>& TForm6::PathsFrom(int32_t Number) const {
  static const std::vector<int32_t> none;
  auto found = PathsByFromNumber.find(Number);
  return found == PathsByFromNumber.end() ? none : found->second;
}
