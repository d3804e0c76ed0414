#include "quest/TextField.h"

#include "quest/QuestStream.h"

namespace {
const std::u16string LineBreak = u"\r\n";

void WriteChunk(QuestWriterStream& F, std::u16string_view chunk) {
  // The length counts code units, not bytes: "ab" is stored as 2 followed by four bytes.
  F.WriteInt32(static_cast<int32_t>(chunk.size()));
  F.WriteWideUnits(chunk);
}
} // namespace

std::u16string TrimText(const std::u16string& Text) {
  return std::u16string(TrimmedView(Text));
}

TextField::TextField() {
  Clear();
}

void TextField::Clear() {
  Text.clear();
}

void TextField::CopyFrom(const TextField& Other) {
  Text = Other.Text;
}

void TextField::ReadFromFile(QuestReader& F) {
  Clear();
  const int32_t chunks = F.ReadInt32();
  if (chunks <= 0) {
    return;
  }
  // Every chunk needs at least its length; check before building anything.
  F.Require(static_cast<uint64_t>(chunks) * 4, "text chunk lengths");
  // Built in Text itself, so that a quest read again reuses its storage; a
  // failed read leaves it empty, as the Clear above did.
  try {
    for (int32_t i = 0; i < chunks; ++i) {
      const int32_t length = F.ReadInt32();
      // Added even for an empty chunk, so the chunks "a" and "" give "\r\na\r\n" and can be told
      // apart again.
      Text += LineBreak;
      if (length <= 0) {
        continue;
      }
      F.Require(static_cast<uint64_t>(length) * 2, "text chunk");
      F.AppendWideUnits(Text, static_cast<size_t>(length));
    }
  } catch (...) {
    Text.clear();
    throw;
  }
}

void TextField::WriteToFile(QuestWriterStream& F) const {
  F.WriteInt32(1);
  WriteChunk(F, TrimmedView(Text));
}

void TextField::WriteExactToFile(QuestWriterStream& F) const {
  if (Text.empty()) {
    F.WriteInt32(0);
    return;
  }
  if (Text.compare(0, LineBreak.size(), LineBreak) != 0) {
    F.WriteInt32(1);
    WriteChunk(F, Text);
    return;
  }
  // The chunks are counted first and then written, so that writing a quest
  // makes no list of them for each of its thousands of texts.
  const std::u16string_view rest = std::u16string_view(Text).substr(LineBreak.size());
  int32_t count = 1;
  for (size_t at = rest.find(LineBreak); at != std::u16string_view::npos;
       at = rest.find(LineBreak, at + LineBreak.size())) {
    ++count;
  }
  F.WriteInt32(count);
  size_t start = 0;
  while (true) {
    const size_t next = rest.find(LineBreak, start);
    if (next == std::u16string_view::npos) {
      WriteChunk(F, rest.substr(start));
      return;
    }
    WriteChunk(F, rest.substr(start, next - start));
    start = next + LineBreak.size();
  }
}
