/*
 * Stores a list of integers behind an unused slot 0 and moves it to and from a quest file.
 * ValueList keeps its mode and count beside a ValueSlots, which starts on a two-slot array inside
 * the object and goes to the heap through Grow when more is needed. Data points at whichever
 * storage is in use, so comparing it with Inline tells whether there is a block to free.
 */
#include "quest/ValueList.h"

#include <new>
#include <string>

#include "quest/QuestStream.h"
#include "support/Exception.h"

ValueSlots& ValueSlots::operator=(const ValueSlots& Other) {
  if (this != &Other) {
    if (Other.Size > Capacity) {
      Grow(Other.Size);
    }
    std::copy(Other.begin(), Other.end(), Data);
    Size = Other.Size;
  }
  return *this;
}

ValueSlots& ValueSlots::operator=(ValueSlots&& Other) noexcept {
  if (this != &Other) {
    // The own heap block has to go first, because TakeFrom overwrites Data without freeing it.
    Release();
    TakeFrom(Other);
  }
  return *this;
}

void ValueSlots::resize(size_t Count) {
  if (Count > Capacity) {
    Grow(Count);
  }
  if (Count > Size) {
    std::fill(Data + Size, Data + Count, 0);
  }
  Size = static_cast<uint32_t>(Count);
}

void ValueSlots::assign(size_t Count, int32_t Value) {
  if (Count > Capacity) {
    Grow(Count);
  }
  std::fill(Data, Data + Count, Value);
  Size = static_cast<uint32_t>(Count);
}

void ValueSlots::push_back(int32_t Value) {
  if (Size == Capacity) {
    Grow(static_cast<size_t>(Size) + 1);
  }
  Data[Size++] = Value;
}

void ValueSlots::Grow(size_t Needed) {
  // A list is at most one value per four bytes of a file, so its size fits
  // in 32 bits; beyond that the allocation fails as a vector's would.
  if (Needed > UINT32_MAX) {
    throw std::bad_alloc();
  }
  // At least doubles, so repeated push_back calls rarely copy: from capacity 2, a need of 3 gives
  // 4, while a need of 10 gives exactly 10.
  const size_t capacity =
      std::max<size_t>(Needed, std::min<size_t>(2 * size_t(Capacity), UINT32_MAX));
  // Allocated before Release, so a failed allocation leaves the old values in place.
  int32_t* grown = new int32_t[capacity];
  std::copy(Data, Data + Size, grown);
  Release();
  Data = grown;
  Capacity = static_cast<uint32_t>(capacity);
}

void ValueSlots::Release() {
  if (Data != Inline) {
    delete[] Data;
    Data = Inline;
    Capacity = InlineCapacity;
  }
}

void ValueSlots::TakeFrom(ValueSlots& Other) noexcept {
  if (Other.Data == Other.Inline) {
    // Inline values cannot change owner by pointer, since that would point into Other; both slots
    // are copied whatever Size is.
    std::copy(Other.Inline, Other.Inline + InlineCapacity, Inline);
    Data = Inline;
    Capacity = InlineCapacity;
  } else {
    Data = Other.Data;
    Capacity = Other.Capacity;
    Other.Data = Other.Inline;
    Other.Capacity = InlineCapacity;
  }
  Size = Other.Size;
  Other.Size = 0;
}

ValueList::ValueList() {
  Clear();
}

void ValueList::Clear() {
  Include = 1;
  Values.assign(1, 0);
  Count = 0;
}

void ValueList::CopyFrom(const ValueList& Other) {
  Include = Other.Include;
  Values = Other.Values;
  Count = Other.Count;
}

void ValueList::Add(int32_t Value) {
  Values.push_back(Value);
  ++Count;
}

void ValueList::ReadFromFile(QuestReader& F) {
  // Emptied before the first read, so a negative count leaves an empty list, not the previous
  // values.
  Clear();
  const size_t offset = F.Offset();
  const int32_t count = F.ReadInt32();
  if (count < 0) {
    throw EInOutError("Bad value list in file " + F.FileName() + " at byte offset " +
                      std::to_string(offset) + ": count " + std::to_string(count) + " is negative");
  }
  const uint8_t include = F.ReadByte();
  // Widened before multiplying: a count of 2147483647 needs 8589934588 bytes, which 32 bits cannot
  // hold.
  F.Require(static_cast<uint64_t>(count) * 4, "value list");
  // Into the list's own storage: a quest read again reuses it.
  Values.resize(static_cast<size_t>(count) + 1);
  F.ReadInt32s(Values.data() + 1, static_cast<size_t>(count));
  Include = include;
  Count = count;
}

void ValueList::WriteToFile(QuestWriterStream& F) const {
  F.WriteInt32(Count);
  F.WriteByte(Include);
  for (int32_t i = 1; i <= Count; ++i) {
    F.WriteInt32(Values[i]);
  }
}
