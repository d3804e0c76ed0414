#pragma once
// A list of signed 32-bit integers with an include or exclude mode.
#include <cstdint>
#include <vector>

class TQuestReader;
class TQuestWriterStream;

class TValuesList {
public:
  // Values at positions 1..Count; position 0 is unused and holds 0, so
  // Values.size() == Count + 1 always.
  std::vector<int32_t> Values;
  int32_t Count = 0;
  uint8_t Include = 1; // 1: the values are the allowed ones; 0: the forbidden ones

  TValuesList();

  // The empty list with Include = 1.
  void Clear();
  void CopyFrom(const TValuesList& Other);
  // Appends Value at position Count + 1.
  void Add(int32_t Value);
  // Count (32-bit), Include (1 byte), Count values (32-bit each). A negative
  // Count, or one larger than what remains of the file, raises EInOutError
  // naming the file and the byte offset before anything is reserved.
  void ReadFromFile(TQuestReader& F);
  // The exact inverse of ReadFromFile.
  void WriteToFile(TQuestWriterStream& F) const;
};
