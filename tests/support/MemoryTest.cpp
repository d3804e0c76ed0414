/*
 * Checks the raw memory helpers: one Reallocate call that allocates, resizes and frees, and reads
 * of bytes and words at any address.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "support/Memory.h"

TEST(MemoryTest, ReAllocKeepsContentAcrossResizesAndFreesAtSizeZero) {
  EXPECT_EQ(Reallocate(nullptr, 0), nullptr);
  EXPECT_EQ(Reallocate(nullptr, -5), nullptr);

  auto* block = static_cast<char*>(Reallocate(nullptr, 8));
  ASSERT_NE(block, nullptr);
  std::memcpy(block, "abcdefgh", 8);
  // The block may move on each resize, so the returned pointer has to replace the old one.
  block = static_cast<char*>(Reallocate(block, 1 << 20));
  EXPECT_EQ(std::memcmp(block, "abcdefgh", 8), 0);
  block = static_cast<char*>(Reallocate(block, 3));
  EXPECT_EQ(std::memcmp(block, "abc", 3), 0);
  // The sanitizer build reports a leak if size 0 does not free.
  EXPECT_EQ(Reallocate(block, 0), nullptr);

  void* other = Reallocate(nullptr, 16);
  FreeBlock(other);
}

TEST(MemoryTest, PeekReadsLittleEndianAtAnyAlignment) {
  const unsigned char bytes[] = {0x41, 0xFE, 0xFF, 0x34, 0x12};
  EXPECT_EQ(PeekByte(bytes), 'A');
  // FE FF at an odd offset is 0xFFFE with the low byte first, which is -2 as a signed word.
  EXPECT_EQ(PeekWord(AddOffset(bytes, 1)), -2);
  EXPECT_EQ(PeekWord(AddOffset(bytes, 3)), 0x1234);
  EXPECT_EQ(AddOffset(AddOffset(bytes, 4), -4), static_cast<const void*>(bytes));
}
