// A fuzzed quest loaded and played through the headless controls as a user
// would play it: the input is a quest file, then a seed byte (the seed and
// the player's name), then one byte per user action, up to 1,000 (answers,
// start, step back, load, close, save, restore). Whatever the quest holds,
// the player must neither crash nor hang, and no error of the program itself
// (a failed look-up, an index out of range) may reach the window.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "app/Headless.h"
#include "app/PlayerWindow.h"
#include "formula/SharedRandom.h"
#include "quest/Quest.h"
#include "quest/QuestStream.h"
#include "support/Exception.h"

namespace {

std::string QuestFile;
std::string SaveFile;

class FuzzUser {
public:
  FuzzUser(HeadlessPlatform& platform, PlayerWindow& form, const uint8_t* actions, size_t count)
      : Platform(platform), Form(form), Actions(actions), Count(std::min(count, MaxActions)) {}

  // Performs the next action; false when there is none left.
  bool PerformNext() {
    if (Next >= Count) {
      return false;
    }
    const uint8_t action = Actions[Next++];
    const int label = 1 + (action >> 4) % PlayerWindow::MaxAnswers;
    int kind = action % 16;
    // A start may run a chain of 2400 automatic paths; a few commands per
    // input keep the time of an input that of a few user turns, so that a
    // slow input means a slow turn.
    if (kind >= 8 && kind != 11 && ++Commands > MaxCommands) {
      kind = 0;
    }
    switch (kind) {
    case 8:
      Platform.Click(Form.Controls().StartButton);
      break;
    case 9:
    case 10:
      Platform.Click(Form.Controls().BackButton);
      break;
    case 11:
      Platform.MouseMove(Form.Controls().AnswerLabels[label]);
      break;
    case 12:
      Platform.Click(Form.Controls().LoadButton);
      break;
    case 13:
      Platform.CloseByUser();
      break;
    case 14:
      // Menu commands arrive as events of their own, like clicks.
      Platform.Deliver([this] { Form.SaveGameCommand(SaveFile); });
      break;
    case 15:
      Platform.Deliver([this] { Form.RestoreGameCommand(SaveFile); });
      break;
    default:
      Platform.Click(Form.Controls().AnswerLabels[kind + 1]);
      break;
    }
    return true;
  }

private:
  HeadlessPlatform& Platform;
  PlayerWindow& Form;
  const uint8_t* Actions;
  size_t Count;
  size_t Next = 0;
  static constexpr int MaxCommands = 4;
  // A long session, but one input's worth: tens of thousands of answers
  // from a large input took longer than an input may, with no turn slow.
  static constexpr size_t MaxActions = 1000;
  int Commands = 0;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  InitFuzzMessageTexts();
  // The window remembers the quest's folder in "path.cfg" in the working
  // directory; that stays out of the build.
  const std::string folder = EnterFuzzFolder("rozez-fuzz-play");
  QuestFile = folder + "/quest.qm";
  SaveFile = folder + "/game.sav";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The quest is as much of the input as the reader takes; a file it refuses
  // is the quest reader's target's business.
  size_t questSize = 0;
  {
    static Quest* const probe = new Quest; // a load starts by clearing it
    // Only whether the reader takes the file, and how much of it, matters
    // here, and a record's read starts by clearing the record. So the
    // records earlier inputs left are not cleared again: after an input that
    // declared hundreds of records, every refused input (nine in ten) paid
    // for clearing them all. The quest reader's target tests that clearing.
    probe->LocationCount = 0;
    probe->PathCount = 0;
    QuestReader reader(QuestFile, std::vector<uint8_t>(data, data + size));
    try {
      probe->LoadFromReader(reader);
    } catch (const EInOutError&) {
      return 0;
    }
    questSize = reader.Offset();
  }
  // A save of an earlier input must not reach this one.
  std::remove(SaveFile.c_str());
  WriteFixtureFile(QuestFile, data, questSize);

  const uint8_t* tail = data + questSize;
  const size_t tailSize = size - questSize;
  const uint64_t seed = tailSize > 0 ? tail[0] : 0;
  const uint8_t* actions = tailSize > 1 ? tail + 1 : nullptr;
  const size_t actionCount = tailSize > 1 ? tailSize - 1 : 0;

  // Each input meets a window as a user who has just started the program
  // would, and leaves nothing behind: a window kept from one input to the
  // next made every input look to the fuzzer's leak check as if it had
  // leaked, and each was then run twice and searched for leaks.
  HeadlessPlatform platform;
  PlayerWindow form(platform, seed);
  platform.Window().Show();
  CurrentRandom().Seed(seed);
  FuzzUser user(platform, form, actions, actionCount);

  platform.OpenDialogAnswer = QuestFile;
  // The name box answers with a name the seed byte picks: names end up in
  // texts, where they meet the substitution of tags and formulas.
  static const std::string names[] = {
      "Fuzz", "", "<Ranger>", "{[p1]/0}", "[p1]<clr>", "\xD0\xAF", std::string(1000, 'N')};
  platform.InputAnswer = names[seed % (sizeof(names) / sizeof(names[0]))];
  platform.Click(form.Controls().LoadButton);
  if (platform.CanReceiveInput(form.Controls().StartButton)) {
    platform.Click(form.Controls().StartButton);
  }
  while (!platform.Window().Closed() && user.PerformNext()) {
  }
  // A turn may rest in a wait when the user stops; it must offer exactly
  // "Далее", which resumes it.
  if (form.WaitingForContinue() && !platform.Window().Closed() &&
      (form.Game().AnswerCount != 1 || form.Game().PendingAction != PendingKind::Proceed ||
       !form.Controls().AnswerLabels[1]->Visible())) {
    FuzzFailure("a turn waits for the continue answer without offering it");
  }
  CheckNoProgramErrorShown(platform);
  return 0;
}
