#include "support/Memory.h"

#include <cstdlib>
#include <string>

#include "support/Exception.h"

void* Reallocate(void* Block, int32_t Size) {
  if (Size <= 0) {
    if (Block != nullptr) {
      std::free(Block);
    }
    return nullptr;
  }
  // realloc leaves the old block untouched when it fails, so the caller
  // still owns it after the error.
  void* result = std::realloc(Block, static_cast<size_t>(Size));
  if (result == nullptr) {
    throw Exception("ReAllocRVx. size=" + std::to_string(Size));
  }
  return result;
}

void FreeBlock(void* Block) {
  std::free(Block);
}

void* AddOffset(void* P, int32_t N) {
  return static_cast<char*>(P) + N;
}

const void* AddOffset(const void* P, int32_t N) {
  return static_cast<const char*>(P) + N;
}

char PeekByte(const void* P) {
  return *static_cast<const char*>(P);
}

int16_t PeekWord(const void* P) {
  const auto* bytes = static_cast<const unsigned char*>(P);
  return static_cast<int16_t>(static_cast<uint16_t>(bytes[0] | (bytes[1] << 8)));
}
