/*
 * Exercises the raw memory helpers: one function that allocates, resizes or frees depending on the
 * pointer and size it gets, and reads of bytes and 16-bit words at any address.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "support/Vx_Mem.h"

TEST(VxMem, ReAllocKeepsContentAcrossResizesAndFreesAtSizeZero) {
  EXPECT_EQ(ReAllocRVx(nullptr, 0), nullptr);
  EXPECT_EQ(ReAllocRVx(nullptr, -5), nullptr);

  auto* block = static_cast<char*>(ReAllocRVx(nullptr, 8));
  ASSERT_NE(block, nullptr);
  std::memcpy(block, "abcdefgh", 8);
  block = static_cast<char*>(ReAllocRVx(block, 1 << 20));
  EXPECT_EQ(std::memcmp(block, "abcdefgh", 8), 0);
  block = static_cast<char*>(ReAllocRVx(block, 3));
  EXPECT_EQ(std::memcmp(block, "abc", 3), 0);
  // The sanitizer build reports a leak if size 0 does not free.
  EXPECT_EQ(ReAllocRVx(block, 0), nullptr);

  void* other = ReAllocRVx(nullptr, 16);
  FreeRVx(other);
}

TEST(VxMem, PeekReadsLittleEndianAtAnyAlignment) {
  const unsigned char bytes[] = {0x41, 0xFE, 0xFF, 0x34, 0x12};
  EXPECT_EQ(PeekByte(bytes), 'A');
  // The bytes FE FF at odd offset 1 form 0xFFFE, which is -2 as a signed 16-bit value.
  EXPECT_EQ(PeekWord(PtrAdd(bytes, 1)), -2);
  EXPECT_EQ(PeekWord(PtrAdd(bytes, 3)), 0x1234);
  EXPECT_EQ(PtrAdd(PtrAdd(bytes, 4), -4), static_cast<const void*>(bytes));
}
