#pragma once
// A quest file is read into memory once and parsed from there; a writer
// builds one in memory. Every multi-byte value is little-endian.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "support/FileSystem.h" // ReadWholeFile, WriteFileAtomically

class QuestReader {
public:
  QuestReader(std::string fileName, std::vector<uint8_t> bytes);
  // Reads the whole file; a file that cannot be opened or read raises
  // EInOutError naming it.
  static QuestReader FromFile(const std::string& fileName);

  // Inline: a quest file is mostly these, read one at a time.
  int32_t ReadInt32() {
    Require(4, "an integer");
    const uint8_t* p = Bytes.data() + Position;
    Position += 4;
    return static_cast<int32_t>(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                                uint32_t(p[3]) << 24);
  }
  uint8_t ReadByte() {
    Require(1, "a flag");
    return Bytes[Position++];
  }
  double ReadDouble();
  // Count integers into Dest.
  void ReadInt32s(int32_t* Dest, size_t Count);
  void ReadBytes(void* dest, size_t count);
  // Count UTF-16 code units, each little-endian.
  std::u16string ReadWideUnits(size_t count);
  // The same, appended to Out: a long text is not built twice.
  void AppendWideUnits(std::u16string& Out, size_t count);
  // Raises the end-of-file EInOutError unless count bytes remain, so that a
  // count taken from the file can be checked before anything is reserved for it.
  void Require(uint64_t count, const char* what) const {
    if (count > Remaining()) [[unlikely]] {
      RaiseEndOfFile(count, what);
    }
  }

  size_t Offset() const { return Position; }
  size_t Remaining() const { return Bytes.size() - Position; }
  const std::string& FileName() const { return Name; }

private:
  [[noreturn]] void RaiseEndOfFile(uint64_t count, const char* what) const;

  std::string Name;
  std::vector<uint8_t> Bytes;
  size_t Position = 0;
};

class QuestWriterStream {
public:
  void WriteInt32(int32_t value);
  void WriteByte(uint8_t value);
  void WriteDouble(double value);
  void WriteBytes(const void* source, size_t count);
  void WriteWideUnits(std::u16string_view units);
  const std::vector<uint8_t>& Data() const { return Bytes; }
  // Through WriteFileAtomically.
  void SaveToFile(const std::string& fileName) const;

private:
  std::vector<uint8_t> Bytes;
};
