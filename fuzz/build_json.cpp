// Any bytes as the JSON file of "rozez-quest build". Text the reader refuses
// must fail with the reader's own short error (never a crash, however deep
// the nesting); a quest it accepts must write as a quest file that reads back.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "FuzzSupport.h"
#include "cli/QuestJson.h"
#include "quest/Quest.h"
#include "quest/QuestStream.h"
#include "quest/QuestWriter.h"
#include "support/Exception.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  InitFuzzMessageTexts();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Quest* const game = new Quest; // filling it starts by clearing it
  try {
    QuestFromJsonText("fuzz.json", std::string_view(reinterpret_cast<const char*>(data), size),
                      *game);
  } catch (const Exception& error) {
    // An error names the place and a cut excerpt, never the whole value.
    if (std::string_view(error.what()).size() > 400 + size / 1000) {
      FuzzFailure("an error message grows with the input");
    }
    return 0;
  }
  static Quest* const reread = new Quest;
  const std::vector<uint8_t> written = WriteQuest(*game);
  QuestReader reader("fuzz.qm", written);
  try {
    reread->LoadFromReader(reader);
  } catch (const EInOutError& error) {
    std::fprintf(stderr, "%s\n", error.what());
    FuzzFailure("a quest built from JSON does not read back");
  }
  return 0;
}
