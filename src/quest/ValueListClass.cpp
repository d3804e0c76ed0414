/*
 * Keeps a list of integers in a std::vector whose slot 0 is a placeholder, and reads or writes it
 * as count, mode byte and values. Clear sets up the placeholder, so it runs in the constructor and
 * before each read.
 */
#include "quest/ValueListClass.h"

#include <string>

#include "quest/QuestStream.h"
#include "support/Exception.h"

TValuesList::TValuesList() {
  Clear();
}

void TValuesList::Clear() {
  Include = 1;
  Values.assign(1, 0);
  Count = 0;
}

void TValuesList::CopyFrom(const TValuesList& Other) {
  Include = Other.Include;
  Values = Other.Values;
  Count = Other.Count;
}

void TValuesList::Add(int32_t Value) {
  Values.push_back(Value);
  ++Count;
}

void TValuesList::ReadFromFile(TQuestReader& F) {
  Clear();
  const size_t offset = F.Offset();
  const int32_t count = F.ReadInt32();
  if (count < 0) {
    throw EInOutError("Bad value list in file " + F.FileName() + " at byte offset " +
                      std::to_string(offset) + ": count " + std::to_string(count) + " is negative");
  }
  const uint8_t include = F.ReadByte();
  // Checked before the resize, so a huge count in a short file does not cause a huge allocation.
  F.Require(static_cast<uint64_t>(count) * 4, "value list");
  // Into the list's own storage: a quest read again reuses it.
  Values.resize(static_cast<size_t>(count) + 1);
  // Skips slot 0: a count of 3 fills slots 1 to 3 of 4.
  F.ReadInt32s(Values.data() + 1, static_cast<size_t>(count));
  Include = include;
  Count = count;
}

void TValuesList::WriteToFile(TQuestWriterStream& F) const {
  F.WriteInt32(Count);
  F.WriteByte(Include);
  for (int32_t i = 1; i <= Count; ++i) {
    F.WriteInt32(Values[i]);
  }
}
