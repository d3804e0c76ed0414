#pragma once
// A heap byte buffer with a read pointer, typed reads and readers for 8-bit
// and UTF-16LE text lines. Invariant: 0 <= Pointer <= Len.
#include <cstdint>
#include <string>

class TFileVx;

class TBufVx {
public:
  int32_t Len = 0;
  int32_t Capacity = 0; // Len + 256, or 0 when empty
  int32_t Pointer = 0;
  void* Data = nullptr;

  TBufVx() = default;
  ~TBufVx();
  TBufVx(const TBufVx&) = delete;
  TBufVx& operator=(const TBufVx&) = delete;

  void Clear();
  // N < 1 empties the buffer; otherwise resizes it keeping the content and
  // pulls Pointer back to N when it was beyond.
  void SetLen(int32_t N);
  bool IsEnd() const { return Pointer >= Len; }
  // Raises "TBufVx.PointerSet. zn=<N>" outside 0..Len.
  void PointerSet(int32_t N);
  // Raises "TBufVx.TestGet. len=<N>" unless N >= 1 bytes remain.
  void TestGet(int32_t N) const;
  int16_t GetWord();

  // Line lengths from byte offset From: bytes (8-bit) or 16-bit units up to
  // the first 0, 10 or 13, or to the end.
  int32_t LineLenA(int32_t From) const;
  int32_t LineLenW(int32_t From) const;
  // Copy the line at Pointer into Dest (room for its length + 1), end it
  // with 0, and skip up to two line-end characters after it.
  char* GetLineA(char* Dest);
  char16_t* GetLineW(char16_t* Dest);
  std::string GetStrA();
  std::u16string GetStrW();

  // The file from its current position to its end; Pointer is 0 afterwards.
  void LoadFromFile(TFileVx& F);
  void LoadFromFile(const char* FileName);
};
