#pragma once
// A list of signed 32-bit integers with an include or exclude mode.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

class QuestReader;
class QuestWriterStream;

// The storage of a value list, used like a vector of integers. A quest holds
// two lists for each of its up to 78,400 parameter changes and nearly all of
// them are empty, so the unused slot 0 and one value live inside the object:
// only a list of two or more values allocates.
class ValueSlots {
public:
  using value_type = int32_t;
  using size_type = size_t;
  using iterator = int32_t*;
  using const_iterator = const int32_t*;

  ValueSlots() = default;
  ValueSlots(const ValueSlots& Other) { *this = Other; }
  ValueSlots(ValueSlots&& Other) noexcept { TakeFrom(Other); }
  ValueSlots& operator=(const ValueSlots& Other);
  ValueSlots& operator=(ValueSlots&& Other) noexcept;
  ~ValueSlots() { Release(); }

  size_t size() const { return Size; }
  bool empty() const { return Size == 0; }
  int32_t* data() { return Data; }
  const int32_t* data() const { return Data; }
  int32_t& operator[](size_t i) { return Data[i]; }
  const int32_t& operator[](size_t i) const { return Data[i]; }
  iterator begin() { return Data; }
  iterator end() { return Data + Size; }
  const_iterator begin() const { return Data; }
  const_iterator end() const { return Data + Size; }

  // New slots hold 0; storage is kept when the list shrinks.
  void resize(size_t Count);
  void assign(size_t Count, int32_t Value);
  void push_back(int32_t Value);

  friend bool operator==(const ValueSlots& A, const ValueSlots& B) {
    return std::equal(A.begin(), A.end(), B.begin(), B.end());
  }
  friend bool operator==(const ValueSlots& A, const std::vector<int32_t>& B) {
    return std::equal(A.begin(), A.end(), B.begin(), B.end());
  }

private:
  static constexpr uint32_t InlineCapacity = 2;

  void Grow(size_t Needed);
  void Release();
  void TakeFrom(ValueSlots& Other) noexcept;

  int32_t* Data = Inline;
  uint32_t Size = 0;
  uint32_t Capacity = InlineCapacity;
  int32_t Inline[InlineCapacity] = {0, 0};
};

class ValueList {
public:
  // Values at positions 1..Count; position 0 is unused and holds 0, so
  // Values.size() == Count + 1 always.
  ValueSlots Values;
  int32_t Count = 0;
  uint8_t Include = 1; // 1: the values are the allowed ones; 0: the forbidden ones

  ValueList();

  // The empty list with Include = 1.
  void Clear();
  void CopyFrom(const ValueList& Other);
  // Appends Value at position Count + 1.
  void Add(int32_t Value);
  // Count (32-bit), Include (1 byte), Count values (32-bit each). A negative
  // Count, or one larger than what remains of the file, raises EInOutError
  // naming the file and the byte offset before anything is reserved.
  void ReadFromFile(QuestReader& F);
  // The exact inverse of ReadFromFile.
  void WriteToFile(QuestWriterStream& F) const;
};
