/*
 * Turns little-endian bytes into integers, doubles and UTF-16 text and back, with the same result
 * on either byte order of the machine. Reads check the bytes left through Require before touching
 * the buffer or moving Position, so a read past the end leaves the cursor at the start of the item
 * it could not get. The writer has no cursor: calls append to Bytes, so they must come in the
 * order of the file's fields.
 */
#include "quest/QuestStream.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "support/Exception.h"

QuestReader::QuestReader(std::string fileName, std::vector<uint8_t> bytes)
    : Name(std::move(fileName)), Bytes(std::move(bytes)) {}

QuestReader QuestReader::FromFile(const std::string& fileName) {
  return QuestReader(fileName, ReadWholeFile(fileName));
}

// Position has not moved yet, so the offset is where the item starts: an integer wanted at byte 8
// of 10 reports offset 8, 4 bytes needed, 2 left.
void QuestReader::RaiseEndOfFile(uint64_t count, const char* what) const {
  throw EInOutError("Read beyond end of file " + Name + " at byte offset " +
                    std::to_string(Position) + ": " + what + " needs " + std::to_string(count) +
                    " bytes, " + std::to_string(Remaining()) + " left");
}

void QuestReader::ReadBytes(void* dest, size_t count) {
  Require(count, "data");
  // memcpy must not get a null pointer even for zero bytes, and an empty vector's data() may be
  // null.
  if (count > 0) {
    std::memcpy(dest, Bytes.data() + Position, count);
  }
  Position += count;
}

std::u16string QuestReader::ReadWideUnits(size_t count) {
  std::u16string units;
  AppendWideUnits(units, count);
  return units;
}

void QuestReader::AppendWideUnits(std::u16string& Out, size_t count) {
  // Widened before doubling, so that a huge count cannot wrap a 32-bit size_t and pass the check.
  Require(static_cast<uint64_t>(count) * 2, "text");
  const uint8_t* p = Bytes.data() + Position;
  Position += count * 2;
  if constexpr (std::endian::native == std::endian::little) {
    // The file's order is the machine's: whole blocks are copied, as a
    // quest file is mostly text and a unit at a time made reading it slow.
    char16_t block[1024];
    Out.reserve(Out.size() + count);
    while (count > 0) {
      // 2500 units go as 1024, 1024 and 452. The aligned block stands between because p may be at
      // an odd address, where it cannot be read as char16_t.
      const size_t units = std::min(count, sizeof block / sizeof block[0]);
      std::memcpy(block, p, units * 2);
      Out.append(block, units);
      p += units * 2;
      count -= units;
    }
  } else {
    const size_t start = Out.size();
    Out.resize(start + count);
    char16_t* out = Out.data() + start;
    for (size_t i = 0; i < count; ++i) {
      out[i] = static_cast<char16_t>(p[2 * i] | p[2 * i + 1] << 8);
    }
  }
}

void QuestReader::ReadInt32s(int32_t* Dest, size_t Count) {
  Require(static_cast<uint64_t>(Count) * 4, "integers");
  const uint8_t* p = Bytes.data() + Position;
  for (size_t i = 0; i < Count; ++i, p += 4) {
    // Unsigned before the shifts, so the top byte never shifts into an int's sign bit: FE FF FF FF
    // gives 0xFFFFFFFE, which is -2.
    Dest[i] = static_cast<int32_t>(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                                   uint32_t(p[3]) << 24);
  }
  Position += Count * 4;
}

double QuestReader::ReadDouble() {
  Require(8, "a float");
  uint64_t bits = 0;
  for (int i = 0; i < 8; ++i) {
    // Without the 64-bit cast, shifts of 32 to 56 would exceed the width of int.
    bits |= uint64_t(Bytes[Position + i]) << (8 * i);
  }
  Position += 8;
  double value;
  // The bit pattern is copied, not converted as a number, so the double comes back bit for bit.
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// Each value goes in as one block of little-endian bytes: a quest file is
// mostly integers, and a byte at a time made writing one slower than reading it.
void QuestWriterStream::WriteInt32(int32_t value) {
  const uint32_t u = static_cast<uint32_t>(value);
  const uint8_t bytes[4] = {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8),
                            static_cast<uint8_t>(u >> 16), static_cast<uint8_t>(u >> 24)};
  const size_t start = Bytes.size();
  Bytes.resize(start + 4);
  std::memcpy(Bytes.data() + start, bytes, 4);
}

void QuestWriterStream::WriteByte(uint8_t value) {
  Bytes.push_back(value);
}

void QuestWriterStream::WriteDouble(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  uint8_t bytes[8];
  for (int i = 0; i < 8; ++i) {
    bytes[i] = static_cast<uint8_t>(bits >> (8 * i));
  }
  Bytes.insert(Bytes.end(), bytes, bytes + 8);
}

void QuestWriterStream::WriteBytes(const void* source, size_t count) {
  const auto* p = static_cast<const uint8_t*>(source);
  // The source must not lie inside Bytes, as the insert may move that storage.
  Bytes.insert(Bytes.end(), p, p + count);
}

// No length goes before the units; a caller whose format needs one writes it first.
void QuestWriterStream::WriteWideUnits(std::u16string_view units) {
  const size_t start = Bytes.size();
  Bytes.resize(start + 2 * units.size());
  uint8_t* out = Bytes.data() + start;
  if constexpr (std::endian::native == std::endian::little) {
    // An empty view may hold a null pointer.
    if (!units.empty()) {
      std::memcpy(out, units.data(), 2 * units.size());
    }
  } else {
    for (const char16_t unit : units) {
      *out++ = static_cast<uint8_t>(unit & 0xFF);
      *out++ = static_cast<uint8_t>(unit >> 8);
    }
  }
}

void QuestWriterStream::SaveToFile(const std::string& fileName) const {
  WriteFileAtomically(fileName, Bytes);
}
