// Any bytes as a whole save file, header included (the save-file target
// always writes a right header). A save the reader refuses must fail with
// the save-file error naming the file; one it accepts must encode again to
// a save that decodes to the same game.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzSupport.h"
#include "SampleQuests.h"
#include "play/SaveFile.h"
#include "quest/QuestWriter.h"

namespace {
SaveLimits Limits;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  InitFuzzMessageTexts();
  Quest quest;
  SampleQuests::BuildSampleQuest(quest);
  Limits.LocationCount = quest.LocationCount;
  Limits.PathCount = quest.PathCount;
  Limits.QuestFingerprint = Fingerprint(WriteQuest(quest));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SavedGame game;
  try {
    game = DecodeSavedGame("fuzz.sav", std::vector<uint8_t>(data, data + size), Limits);
  } catch (const ESaveFileError&) {
    return 0;
  }
  const std::vector<uint8_t> encoded = EncodeSavedGame(game, Limits.QuestFingerprint);
  try {
    if (EncodeSavedGame(DecodeSavedGame("again.sav", encoded, Limits), Limits.QuestFingerprint) !=
        encoded) {
      FuzzFailure("a save encoded again decodes to another game");
    }
  } catch (const ESaveFileError& error) {
    std::fprintf(stderr, "%s\n", error.what());
    FuzzFailure("a save encoded again is refused");
  }
  return 0;
}
