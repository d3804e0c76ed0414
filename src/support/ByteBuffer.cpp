#include "support/ByteBuffer.h"

#include <climits>
#include <cstring>

#include "support/Exception.h"
#include "support/FileSystem.h"
#include "support/Memory.h"
#include "support/ReadOnlyFile.h"

namespace {

bool IsLineEnd(int32_t c) {
  return c == 0 || c == 10 || c == 13;
}

} // namespace

ByteBuffer::~ByteBuffer() {
  Clear();
}

void ByteBuffer::Clear() {
  if (Data != nullptr) {
    FreeBlock(Data);
  }
  Data = nullptr;
  Len = 0;
  Capacity = 0;
  Pointer = 0;
}

void ByteBuffer::SetLength(int32_t N) {
  if (N < 1) {
    Clear();
    return;
  }
  // The 256 spare bytes must not overflow the 32-bit size.
  if (N > INT32_MAX - 256) {
    throw Exception("ReAllocRVx. size=" + std::to_string(int64_t{N} + 256));
  }
  // Resize first: when the heap refuses, the buffer stays as it was.
  Data = Reallocate(Data, N + 256);
  Len = N;
  Capacity = N + 256;
  if (Pointer > Len) {
    Pointer = Len;
  }
}

void ByteBuffer::MoveTo(int32_t N) {
  if (N < 0 || N > Len) {
    throw Exception("TBufVx.PointerSet. zn=" + std::to_string(N));
  }
  Pointer = N;
}

void ByteBuffer::RequireBytes(int32_t N) const {
  if (N < 1 || int64_t{Pointer} + N > Len) {
    throw Exception("TBufVx.TestGet. len=" + std::to_string(N));
  }
}

int16_t ByteBuffer::ReadWord() {
  RequireBytes(2);
  const int16_t value = PeekWord(AddOffset(Data, Pointer));
  Pointer += 2;
  return value;
}

int32_t ByteBuffer::AnsiLineLength(int32_t From) const {
  if (From < 0) {
    return 0;
  }
  int32_t count = 0;
  while (From + count < Len &&
         !IsLineEnd(static_cast<unsigned char>(PeekByte(AddOffset(Data, From + count))))) {
    ++count;
  }
  return count;
}

int32_t ByteBuffer::WideLineLength(int32_t From) const {
  if (From < 0) {
    return 0;
  }
  int32_t count = 0;
  while (int64_t{From} + 2 * int64_t{count} + 1 < Len &&
         !IsLineEnd(static_cast<uint16_t>(PeekWord(AddOffset(Data, From + 2 * count))))) {
    ++count;
  }
  return count;
}

char* ByteBuffer::ReadAnsiLine(char* Dest) {
  const int32_t length = AnsiLineLength(Pointer);
  if (length > 0) {
    std::memcpy(Dest, AddOffset(Data, Pointer), static_cast<size_t>(length));
  }
  Dest[length] = 0;
  Pointer += length;
  // Up to two line-end bytes in any combination end one line, so LF LF
  // swallows a blank line while CR LF CR LF keeps it.
  for (int step = 0; step < 2; ++step) {
    if (Pointer < Len &&
        IsLineEnd(static_cast<unsigned char>(PeekByte(AddOffset(Data, Pointer))))) {
      ++Pointer;
    }
  }
  return Dest;
}

char16_t* ByteBuffer::ReadWideLine(char16_t* Dest) {
  const int32_t length = WideLineLength(Pointer);
  for (int32_t i = 0; i < length; ++i) {
    Dest[i] = static_cast<char16_t>(PeekWord(AddOffset(Data, Pointer + 2 * i)));
  }
  Dest[length] = 0;
  Pointer += 2 * length;
  for (int step = 0; step < 2; ++step) {
    if (Pointer + 1 < Len && IsLineEnd(static_cast<uint16_t>(PeekWord(AddOffset(Data, Pointer))))) {
      Pointer += 2;
    }
  }
  // A single byte left over can hold no UTF-16 unit; it is taken as read so
  // that a caller reading until IsEnd comes to an end.
  if (Pointer + 1 == Len) {
    Pointer = Len;
  }
  return Dest;
}

std::string ByteBuffer::ReadAnsiString() {
  const int32_t length = AnsiLineLength(Pointer);
  if (length == 0) {
    char scratch[2];
    ReadAnsiLine(scratch);
    return std::string();
  }
  std::string line(static_cast<size_t>(length), '\0');
  ReadAnsiLine(line.data()); // the terminating 0 goes into the string's own terminator
  return line;
}

std::u16string ByteBuffer::ReadWideString() {
  const int32_t length = WideLineLength(Pointer);
  if (length == 0) {
    char16_t scratch[2];
    ReadWideLine(scratch);
    return std::u16string();
  }
  std::u16string line(static_cast<size_t>(length), u'\0');
  ReadWideLine(line.data());
  return line;
}

void ByteBuffer::LoadFromFile(ReadOnlyFile& F) {
  Clear();
  F.Open();
  try {
    const int32_t size = F.GetSize();
    const int32_t position = F.GetPointer();
    if (size - position > 0 && static_cast<size_t>(size - position) > MaxInputFileSize) {
      throw Exception("TBufVx.LoadFromFile. FileName=" + F.FileName +
                      " size=" + std::to_string(size - position) +
                      " limit=" + std::to_string(MaxInputFileSize));
    }
    SetLength(size - position);
    F.Read(Data, size - position);
  } catch (...) {
    F.Close();
    throw;
  }
  F.Close();
  Pointer = 0;
}

void ByteBuffer::LoadFromFile(const char* FileName) {
  ReadOnlyFile file;
  file.SetFileName(FileName != nullptr ? FileName : "");
  LoadFromFile(file);
}
