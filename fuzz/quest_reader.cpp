// Any bytes as a quest map file of any version. A file the reader refuses
// must fail with its own error and nothing else; a file it accepts must
// survive the copies the window makes and write back as a file that reads to
// the same quest.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "FuzzSupport.h"
#include "quest/Quest.h"
#include "quest/QuestStream.h"
#include "quest/QuestWriter.h"
#include "support/Exception.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  InitFuzzMessageTexts();
  return 0;
}

namespace {

// Made once: loading and copying start by clearing, so each input still
// meets quests in their documented default state.
struct Quests {
  Quest Loaded, Copy, SecondCopy, Reread;
};

Quests& Reused() {
  static Quests* quests = new Quests;
  return *quests;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Quests& quests = Reused();
  Quest* const game = &quests.Loaded;
  QuestReader reader("fuzz.qm", std::vector<uint8_t>(data, data + size));
  try {
    game->LoadFromReader(reader);
  } catch (const EInOutError&) {
    return 0;
  }

  // Copies trim some texts, so a copy is compared with a copy of itself: a
  // second copy must lose nothing more.
  Quest* const copy = &quests.Copy;
  copy->CopyFrom(*game);
  for (int32_t i = 1; i <= copy->LocationCount; ++i) {
    copy->FindLocationIndex(copy->Locations[i]->Number);
  }
  Quest* const secondCopy = &quests.SecondCopy;
  secondCopy->CopyFrom(*copy);
  if (WriteQuest(*secondCopy, copy->SourceVersion) != WriteQuest(*copy, copy->SourceVersion)) {
    FuzzFailure("a copy of a copy of the loaded quest differs from the first copy");
  }

  // A version stores only what its records hold, so the quest is written in
  // the version it was read as.
  const int32_t version = game->SourceVersion;
  const std::vector<uint8_t> written = WriteQuest(*game, version);
  Quest* const reread = &quests.Reread;
  QuestReader again("fuzz-rewritten.qm", written);
  try {
    reread->LoadFromReader(again);
  } catch (const EInOutError& error) {
    std::fprintf(stderr, "%s\n", error.what());
    FuzzFailure("the written quest does not read back");
  }
  if (again.Remaining() != 0) {
    FuzzFailure("the written quest reads back with bytes left over");
  }
  if (WriteQuest(*reread, version) != written) {
    FuzzFailure("the written quest reads back to a different quest");
  }
  return 0;
}
