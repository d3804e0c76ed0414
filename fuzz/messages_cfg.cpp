// Any bytes as "messages_cfg.txt", 8-bit or UTF-16LE: the loader either
// fills the tree or raises its own error; the keys the quest model reads are
// then looked up as a quest creation would. Loaded as the program's message
// texts, a file that fails must leave the texts as they were.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "FuzzSupport.h"
#include "support/ByteBuffer.h"
#include "support/Exception.h"
#include "support/MessageText.h"
#include "support/TextTree.h"

namespace {

// Includes name files relative to the working directory; a small folder of
// them lets the fuzzer reach included files, nested includes and a loop.
void WriteFile(const char* name, const void* content, size_t size) {
  FILE* file = std::fopen(name, "wb");
  if (file == nullptr || std::fwrite(content, 1, size, file) != size || std::fclose(file) != 0) {
    std::perror(name);
    std::abort();
  }
}

void WriteIncludeFile(const char* name, const std::string& content) {
  WriteFile(name, content.data(), content.size());
}

const char16_t* const LookedUpKeys[] = {u"RDate",    u"Ranger",   u"Money",    u"ToStar",
                                        u"Parsec",   u"Artefact", u"ToPlanet", u"FromPlanet",
                                        u"FromStar", u""};

// Every entry of a tree, depth first, as one text.
void Describe(const TextTree& tree, std::u16string& out) {
  for (const TextTreeNode* entry = tree.First; entry != nullptr; entry = entry->Next) {
    out += static_cast<char16_t>(u'0' + entry->Kind);
    out += entry->Name + u'\n' + entry->Value + u'\n' + entry->Comment + u'\n';
    if (entry->Block != nullptr) {
      out += u'{';
      Describe(*entry->Block, out);
      out += u'}';
    }
  }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  EnterFuzzFolder("rozez-fuzz-messages");
  WriteIncludeFile("a.txt", "Ranger=Name\nBlock{\n  Money=1\n}\n");
  WriteIncludeFile("b.txt", "Outer=a.txt{\n}\n");
  WriteIncludeFile("loop.txt", "Again=loop.txt{\n}\n");
  WriteIncludeFile("w.txt", std::string("\xFF\xFER\0=\0x\0\n\0", 10));
  LoadMessageTextsFrom("a.txt");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 20) {
    return 0;
  }
  const bool keepComments = size > 0 && (data[0] & 1) != 0;
  ByteBuffer buf;
  buf.SetLength(static_cast<int32_t>(size));
  if (size > 0) {
    std::memcpy(buf.Data, data, size);
  }
  TextTree tree;
  try {
    tree.LoadFromBuffer(buf, keepComments);
  } catch (const Exception&) {
    // A refused file may leave the entries read so far; they must still be
    // a sound tree, which the look-ups and the destructor walk below.
  }
  for (const char16_t* key : LookedUpKeys) {
    try {
      tree.ValueOf(key);
    } catch (const Exception&) {
    }
  }

  WriteFile("input.txt", data, size);
  std::u16string before;
  Describe(*MessageTexts, before);
  try {
    LoadMessageTextsFrom("input.txt");
  } catch (const Exception&) {
    std::u16string after;
    Describe(*MessageTexts, after);
    if (after != before) {
      std::fprintf(stderr, "fuzz target: a failed load changed the message texts\n");
      std::abort();
    }
  }
  return 0;
}
