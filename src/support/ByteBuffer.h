#pragma once
// A heap byte buffer with a read pointer, typed reads and readers for 8-bit
// and UTF-16LE text lines. Invariant: 0 <= Pointer <= Len.
#include <cstdint>
#include <string>

class ReadOnlyFile;

class ByteBuffer {
public:
  int32_t Len = 0;
  int32_t Capacity = 0; // Len + 256, or 0 when empty
  int32_t Pointer = 0;
  void* Data = nullptr;

  ByteBuffer() = default;
  ~ByteBuffer();
  ByteBuffer(const ByteBuffer&) = delete;
  ByteBuffer& operator=(const ByteBuffer&) = delete;

  void Clear();
  // N < 1 empties the buffer; otherwise resizes it keeping the content and
  // pulls Pointer back to N when it was beyond.
  void SetLength(int32_t N);
  bool IsEnd() const { return Pointer >= Len; }
  // Raises "TBufVx.PointerSet. zn=<N>" outside 0..Len.
  void MoveTo(int32_t N);
  // Raises "TBufVx.TestGet. len=<N>" unless N >= 1 bytes remain.
  void RequireBytes(int32_t N) const;
  int16_t ReadWord();

  // Line lengths from byte offset From: bytes (8-bit) or 16-bit units up to
  // the first 0, 10 or 13, or to the end.
  int32_t AnsiLineLength(int32_t From) const;
  int32_t WideLineLength(int32_t From) const;
  // Copy the line at Pointer into Dest (room for its length + 1), end it
  // with 0, and skip up to two line-end characters after it.
  char* ReadAnsiLine(char* Dest);
  char16_t* ReadWideLine(char16_t* Dest);
  std::string ReadAnsiString();
  std::u16string ReadWideString();

  // The file from its current position to its end; Pointer is 0 afterwards.
  void LoadFromFile(ReadOnlyFile& F);
  void LoadFromFile(const char* FileName);
};
