#pragma once
// A quest file is read into memory once and parsed from there; a writer
// builds one in memory. Every multi-byte value is little-endian.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "support/FileSystem.h" // ReadWholeFile, WriteFileAtomically

class TQuestReader {
public:
  TQuestReader(std::string fileName, std::vector<uint8_t> bytes);
  // Reads the whole file; a file that cannot be opened or read raises
  // EInOutError naming it.
  static TQuestReader FromFile(const std::string& fileName);

  int32_t ReadInt32();
  uint8_t ReadByte();
  double ReadDouble();
  void ReadBytes(void* dest, size_t count);
  // Count UTF-16 code units, each little-endian.
  std::u16string ReadWideUnits(size_t count);
  // The same, appended to Out: a long text is not built twice.
  void AppendWideUnits(std::u16string& Out, size_t count);
  // Raises the end-of-file EInOutError unless count bytes remain, so that a
  // count taken from the file can be checked before anything is reserved for it.
  void Require(uint64_t count, const char* what) const;

  size_t Offset() const { return Position; }
  size_t Remaining() const { return Bytes.size() - Position; }
  const std::string& FileName() const { return Name; }

private:
  std::string Name;
  std::vector<uint8_t> Bytes;
  size_t Position = 0;
};

class TQuestWriterStream {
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
