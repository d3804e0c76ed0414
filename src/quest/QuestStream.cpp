#include "quest/QuestStream.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "support/Exception.h"
#include "support/system/System.h"

TQuestReader::TQuestReader(std::string fileName, std::vector<uint8_t> bytes)
    : Name(std::move(fileName)), Bytes(std::move(bytes)) {}

std::vector<uint8_t> ReadWholeFile(const std::string& fileName) {
  // A folder, a device or a FIFO is refused at the open: some stream
  // libraries read a folder as an empty file.
  const System::FileHandle handle = System::OpenForReading(fileName);
  if (handle < 0) {
    throw EInOutError("Cannot open file " + fileName);
  }
  // The size is bounded so that a file grown huge by mistake cannot take all
  // memory; no quest comes near it.
  constexpr size_t MaxFileSize = size_t(256) << 20;
  std::vector<uint8_t> bytes;
  uint8_t chunk[65536];
  while (true) {
    int error = 0;
    const int64_t got = System::ReadSome(handle, chunk, sizeof chunk, error);
    if (got < 0) {
      System::Close(handle);
      throw EInOutError("Cannot read file " + fileName + ": " + std::strerror(error));
    }
    if (got == 0) {
      break;
    }
    bytes.insert(bytes.end(), chunk, chunk + got);
    if (bytes.size() > MaxFileSize) {
      System::Close(handle);
      throw EInOutError("Cannot read file " + fileName + ": larger than " +
                        std::to_string(MaxFileSize) + " bytes");
    }
  }
  System::Close(handle);
  return bytes;
}

TQuestReader TQuestReader::FromFile(const std::string& fileName) {
  return TQuestReader(fileName, ReadWholeFile(fileName));
}

void TQuestReader::Require(uint64_t count, const char* what) const {
  if (count > Remaining()) {
    throw EInOutError("Read beyond end of file " + Name + " at byte offset " +
                      std::to_string(Position) + ": " + what + " needs " + std::to_string(count) +
                      " bytes, " + std::to_string(Remaining()) + " left");
  }
}

void TQuestReader::ReadBytes(void* dest, size_t count) {
  Require(count, "data");
  if (count > 0) {
    std::memcpy(dest, Bytes.data() + Position, count);
  }
  Position += count;
}

std::u16string TQuestReader::ReadWideUnits(size_t count) {
  Require(static_cast<uint64_t>(count) * 2, "text");
  std::u16string units(count, u'\0');
  const uint8_t* p = Bytes.data() + Position;
  for (size_t i = 0; i < count; ++i) {
    units[i] = static_cast<char16_t>(p[2 * i] | p[2 * i + 1] << 8);
  }
  Position += count * 2;
  return units;
}

int32_t TQuestReader::ReadInt32() {
  Require(4, "an integer");
  const uint8_t* p = Bytes.data() + Position;
  Position += 4;
  return static_cast<int32_t>(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                              uint32_t(p[3]) << 24);
}

uint8_t TQuestReader::ReadByte() {
  Require(1, "a flag");
  return Bytes[Position++];
}

double TQuestReader::ReadDouble() {
  Require(8, "a float");
  uint64_t bits = 0;
  for (int i = 0; i < 8; ++i) {
    bits |= uint64_t(Bytes[Position + i]) << (8 * i);
  }
  Position += 8;
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

void TQuestWriterStream::WriteInt32(int32_t value) {
  const uint32_t u = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) {
    Bytes.push_back(static_cast<uint8_t>(u >> (8 * i)));
  }
}

void TQuestWriterStream::WriteByte(uint8_t value) {
  Bytes.push_back(value);
}

void TQuestWriterStream::WriteDouble(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  for (int i = 0; i < 8; ++i) {
    Bytes.push_back(static_cast<uint8_t>(bits >> (8 * i)));
  }
}

void TQuestWriterStream::WriteBytes(const void* source, size_t count) {
  const auto* p = static_cast<const uint8_t*>(source);
  Bytes.insert(Bytes.end(), p, p + count);
}

void TQuestWriterStream::WriteWideUnits(std::u16string_view units) {
  for (const char16_t unit : units) {
    Bytes.push_back(static_cast<uint8_t>(unit & 0xFF));
    Bytes.push_back(static_cast<uint8_t>(unit >> 8));
  }
}

void TQuestWriterStream::SaveToFile(const std::string& fileName) const {
  WriteFileAtomically(fileName, Bytes);
}

void WriteFileAtomically(const std::string& FileName, const std::vector<uint8_t>& Bytes) {
  const std::string temporary = FileName + ".new";
  const auto removeTemporary = [&] {
    std::error_code ignored;
    std::filesystem::remove(System::PathOf(temporary), ignored);
  };
  {
    std::ofstream out(System::PathOf(temporary), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(Bytes.data()),
              static_cast<std::streamsize>(Bytes.size()));
    out.flush();
    if (!out) {
      const int error = errno;
      out.close();
      removeTemporary();
      throw EInOutError("Cannot write file " + FileName + ": " + std::strerror(error));
    }
  }
  std::string error;
  if (!System::RenameReplacing(temporary, FileName, error)) {
    removeTemporary();
    throw EInOutError("Cannot write file " + FileName + ": " + error);
  }
}
