// Any bytes as "messages_cfg.txt", 8-bit or UTF-16LE: the loader either
// fills the tree or raises its own error; the keys the quest model reads are
// then looked up as a quest creation would.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "support/Exception.h"
#include "support/Vx_BlockPar.h"
#include "support/Vx_Buf.h"

namespace {

// Includes name files relative to the working directory; a small folder of
// them lets the fuzzer reach included files, nested includes and a loop.
void WriteIncludeFile(const char* name, const char* content) {
  FILE* file = std::fopen(name, "wb");
  if (file == nullptr) {
    std::perror(name);
    std::exit(1);
  }
  std::fputs(content, file);
  std::fclose(file);
}

const char16_t* const LookedUpKeys[] = {u"RDate",    u"Ranger",   u"Money",    u"ToStar",
                                        u"Parsec",   u"Artefact", u"ToPlanet", u"FromPlanet",
                                        u"FromStar", u""};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char folder[] = "/tmp/rozez-fuzz-messages-XXXXXX";
  if (::mkdtemp(folder) == nullptr || ::chdir(folder) != 0) {
    std::perror("fuzz_messages_cfg: working folder");
    std::exit(1);
  }
  WriteIncludeFile("a.txt", "Ranger=Name\nBlock{\n  Money=1\n}\n");
  WriteIncludeFile("b.txt", "Outer=a.txt{\n}\n");
  WriteIncludeFile("loop.txt", "Again=loop.txt{\n}\n");
  WriteIncludeFile("w.txt", "\xFF\xFE"
                            "R\0=\0x\0\n\0");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 20) {
    return 0;
  }
  const bool keepComments = size > 0 && (data[0] & 1) != 0;
  TBufVx buf;
  buf.SetLen(static_cast<int32_t>(size));
  if (size > 0) {
    std::memcpy(buf.Data, data, size);
  }
  TBlockParVx tree;
  try {
    tree.LoadFromBuf(buf, keepComments);
  } catch (const Exception&) {
    // A refused file may leave the entries read so far; they must still be
    // a sound tree, which the look-ups and the destructor walk below.
  }
  for (const char16_t* key : LookedUpKeys) {
    try {
      tree.Block_Get(key);
    } catch (const Exception&) {
    }
  }
  return 0;
}
