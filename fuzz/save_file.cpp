// Any bytes as the game a save file of the sample quest holds, behind a
// header that is right for them (signature, version, the quest's
// fingerprint, length and checksum), so that every input reaches the reader
// of the game itself. A save the player refuses must leave the window as it
// was; one it accepts must play on without crashing.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "SampleQuests.h"
#include "app/Headless.h"
#include "app/PlayerWindow.h"
#include "play/SaveFile.h"
#include "quest/QuestStream.h"
#include "quest/QuestWriter.h"

namespace {

std::string QuestFile;
std::string SaveFileName;

void AppendUInt(std::vector<uint8_t>& bytes, uint64_t value, int size) {
  for (int i = 0; i < size; ++i) {
    bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
  }
}

std::vector<uint8_t> SaveFileOf(const uint8_t* payload, size_t size, uint64_t questFingerprint) {
  const std::vector<uint8_t> game(payload, payload + size);
  std::vector<uint8_t> bytes = {'R', 'Z', 'A', 'D', 'S', 'A', 'V', 'E'};
  AppendUInt(bytes, SaveFormatVersion, 4);
  AppendUInt(bytes, questFingerprint, 8);
  AppendUInt(bytes, size, 4);
  AppendUInt(bytes, Fingerprint(game), 8);
  bytes.insert(bytes.end(), game.begin(), game.end());
  return bytes;
}

} // namespace

// One window for the whole run, with the sample quest loaded and a game
// started once: making a window and loading a quest cost far more than a
// restore. Each input first restores the same saved start, so every input
// meets the window in the same state.
struct Fixture {
  HeadlessPlatform Platform;
  std::unique_ptr<PlayerWindow> Form;
  int Clicks = 0;
  bool Answering = false;
  std::string BaselineSave;
  // A refused save leaves the window as it was (the target checks that), so
  // only after an accepted one must the start be restored again.
  bool Changed = false;
};

Fixture* Window = nullptr;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  InitFuzzMessageTexts();
  const std::string folder = EnterFuzzFolder("rozez-fuzz-save");
  QuestFile = folder + "/quest.qm";
  SaveFileName = folder + "/game.sav";
  auto quest = std::make_unique<Quest>();
  SampleQuests::BuildSampleQuest(*quest);
  SaveQuestToFile(*quest, QuestFile);

  Window = new Fixture;
  HeadlessPlatform& platform = Window->Platform;
  Window->Form = std::make_unique<PlayerWindow>(platform, 1);
  PlayerWindow& form = *Window->Form;
  // A restored game that waits for "Далее" gets it; then the user leaves.
  platform.OnIdle = [] {
    if (Window->Answering) {
      return;
    }
    Window->Answering = true;
    while (Window->Form->WaitingForContinue() && !Window->Platform.Window().Closed()) {
      if (++Window->Clicks > 16 ||
          !Window->Platform.Click(Window->Form->Controls().AnswerLabels[1])) {
        Window->Platform.CloseByUser();
      }
    }
    Window->Answering = false;
  };
  platform.Window().Show();
  platform.OpenDialogAnswer = QuestFile;
  platform.Click(form.Controls().LoadButton);
  if (form.QuestFingerprint() == 0) {
    FuzzFailure("the sample quest did not load");
  }
  platform.InputAnswer = "Fuzz";
  platform.Click(form.Controls().StartButton);
  Window->BaselineSave = folder + "/start.sav";
  if (!form.SaveGameCommand(Window->BaselineSave)) {
    FuzzFailure("the started game could not be saved");
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 24)) {
    return 0;
  }
  HeadlessPlatform& platform = Window->Platform;
  PlayerWindow& form = *Window->Form;
  Window->Clicks = 0;
  if (Window->Changed) {
    bool baseline = false;
    platform.Deliver([&] { baseline = form.RestoreGameCommand(Window->BaselineSave); });
    if (!baseline) {
      FuzzFailure("the saved start no longer restores");
    }
    Window->Changed = false;
  }
  platform.Messages.clear();

  const std::vector<uint8_t> save = SaveFileOf(data, size, form.QuestFingerprint());
  WriteFixtureFile(SaveFileName, save.data(), save.size());

  const std::u16string storyBefore = form.Controls().StoryBox->Text();
  bool restored = false;
  platform.Deliver([&] { restored = form.RestoreGameCommand(SaveFileName); });
  if (!restored) {
    if (form.Controls().StoryBox->Text() != storyBefore) {
      FuzzFailure("a refused save changed the window");
    }
  } else {
    Window->Changed = true;
    for (int32_t k = 1; k <= PlayerWindow::MaxAnswers && !platform.Window().Closed(); ++k) {
      platform.Click(form.Controls().AnswerLabels[k]);
    }
    platform.Click(form.Controls().BackButton);
    platform.Click(form.Controls().AnswerLabels[1]);
  }
  CheckNoProgramErrorShown(platform);
  return 0;
}
