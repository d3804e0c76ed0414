// Any bytes as "path.cfg". The reader must either give a folder text or
// refuse the file with its own input/output error; a folder it gives must
// write and read back as the same folder.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "app/PathConfig.h"
#include "quest/QuestStream.h"
#include "quest/TextField.h"
#include "support/Exception.h"

namespace {
std::string Input;
std::string Rewritten;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const std::string folder = EnterFuzzFolder("rozez-fuzz-pathcfg");
  Input = folder + "/path.cfg";
  Rewritten = folder + "/again.cfg";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  WriteFileAtomically(Input, std::vector<uint8_t>(data, data + size));
  std::u16string folder;
  try {
    folder = ReadPathConfig(Input);
  } catch (const EInOutError&) {
    return 0;
  }
  WritePathConfig(Rewritten, folder);
  // The folder is written trimmed and read with the line break every text
  // field starts with.
  if (TrimText(ReadPathConfig(Rewritten)) != TrimText(folder)) {
    FuzzFailure("the folder read back differs from the one written");
  }
  return 0;
}
