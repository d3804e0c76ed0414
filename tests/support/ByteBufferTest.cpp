/*
 * The tests fix how a ByteBuffer resizes, checks bounds, splits lines and loads files. Reads start
 * at the shared cursor Pointer and move it on, so the order of calls within a test matters. LinesA
 * and LinesW read a whole buffer line by line until IsEnd, and failures are compared by their
 * exact message through ErrorOf.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <vector>

#include "SupportTestUtil.h"
#include "support/ByteBuffer.h"
#include "support/ReadOnlyFile.h"

namespace {

std::vector<std::string> LinesA(const std::string& bytes) {
  ByteBuffer buf;
  FillBuf(buf, bytes);
  std::vector<std::string> lines;
  // The cap of 100 lines ends the loop if a read stops advancing the pointer; the comparison then
  // fails instead of the test hanging.
  while (!buf.IsEnd() && lines.size() < 100) {
    lines.push_back(buf.ReadAnsiString());
  }
  return lines;
}

std::vector<std::u16string> LinesW(const std::string& bytes) {
  ByteBuffer buf;
  FillBuf(buf, bytes);
  std::vector<std::u16string> lines;
  while (!buf.IsEnd() && lines.size() < 100) {
    lines.push_back(buf.ReadWideString());
  }
  return lines;
}

} // namespace

TEST(ByteBufferTest, SetLenKeepsContentAndPullsPointerBack) {
  ByteBuffer buf;
  EXPECT_EQ(buf.Len, 0);
  EXPECT_EQ(buf.Data, nullptr);
  EXPECT_TRUE(buf.IsEnd());

  FillBuf(buf, "abcdef");
  // The block is allocated 256 bytes larger than the length, here 262.
  EXPECT_EQ(buf.Capacity, 6 + 256);
  buf.MoveTo(5);
  buf.SetLength(100000);
  EXPECT_EQ(std::string(static_cast<char*>(buf.Data), 6), "abcdef");
  EXPECT_EQ(buf.Pointer, 5);
  // The pointer stood at 5, beyond the new end, so it moves to 3. The spare room is recomputed
  // too: 3 + 256 = 259.
  buf.SetLength(3);
  EXPECT_EQ(buf.Len, 3);
  EXPECT_EQ(buf.Capacity, 3 + 256);
  EXPECT_EQ(buf.Pointer, 3);
  EXPECT_EQ(std::string(static_cast<char*>(buf.Data), 3), "abc");
  // Length zero is a special case: no spare 256 bytes are kept and Data goes back to null.
  buf.SetLength(0);
  EXPECT_EQ(buf.Len, 0);
  EXPECT_EQ(buf.Capacity, 0);
  EXPECT_EQ(buf.Pointer, 0);
  EXPECT_EQ(buf.Data, nullptr);
}

TEST(ByteBufferTest, HugeLengthRaisesInsteadOfOverflowing) {
  ByteBuffer buf;
  FillBuf(buf, "ab");
  // 2147483647 + 256 = 2147483903 does not fit an int32_t; the message shows the sum unwrapped.
  // The old length survives the failure.
  EXPECT_EQ(ErrorOf([&] { buf.SetLength(INT32_MAX); }), "ReAllocRVx. size=2147483903");
  EXPECT_EQ(buf.Len, 2);
}

TEST(ByteBufferTest, PointerAndTypedReadsCheckTheirBounds) {
  ByteBuffer buf;
  // The first two bytes form the word 0x1234, low byte first. The third is left over, so a second
  // word read fails and must not move the pointer.
  FillBuf(buf, "\x34\x12\xFF");
  EXPECT_EQ(buf.ReadWord(), 0x1234);
  EXPECT_EQ(ErrorOf([&] { buf.ReadWord(); }), "TBufVx.TestGet. len=2");
  EXPECT_EQ(buf.Pointer, 2);
  // Asking for zero bytes is an error as well, even with one byte left.
  EXPECT_EQ(ErrorOf([&] { buf.RequireBytes(0); }), "TBufVx.TestGet. len=0");
  EXPECT_EQ(ErrorOf([&] { buf.RequireBytes(1); }), "<no error>");

  // The pointer may stand on Len itself, which is what IsEnd reports; one further is refused.
  buf.MoveTo(3);
  EXPECT_TRUE(buf.IsEnd());
  EXPECT_EQ(ErrorOf([&] { buf.MoveTo(4); }), "TBufVx.PointerSet. zn=4");
  EXPECT_EQ(ErrorOf([&] { buf.MoveTo(-1); }), "TBufVx.PointerSet. zn=-1");
  EXPECT_EQ(buf.Pointer, 3);
}

TEST(ByteBufferTest, EightBitLinesConsumeUpToTwoLineEndBytes) {
  using Lines = std::vector<std::string>;
  // CR, LF and NUL each end a line, and a second such byte right after is swallowed with the
  // first, whatever the pair. In "a\n\n\nb" two LFs end "a" and the third ends an empty line.
  const std::pair<std::string, Lines> cases[] = {
      {"a\r\n\r\nb", {"a", "", "b"}},
      {"a\n\nb", {"a", "b"}}, // LF LF swallows the blank line
      {"a\n\n\nb", {"a", "", "b"}},
      {"a\n\rb", {"a", "b"}},
      {"a\r\rb", {"a", "b"}},
      {std::string("a\0\0b", 4), {"a", "b"}},
      {"last", {"last"}},
      {"\r\n", {""}},
      {"\xD0\x94\xD0\xB0\r\n", {"\xD0\x94\xD0\xB0"}},
  };
  for (const auto& [bytes, lines] : cases) {
    EXPECT_EQ(LinesA(bytes), lines);
  }

  ByteBuffer buf;
  FillBuf(buf, "ab\ncd");
  EXPECT_EQ(buf.AnsiLineLength(0), 2);
  EXPECT_EQ(buf.AnsiLineLength(3), 2);
  // Room for two characters and the terminator.
  char dest[3];
  EXPECT_STREQ(buf.ReadAnsiLine(dest), "ab");
  EXPECT_EQ(buf.Pointer, 3);
}

TEST(ByteBufferTest, Utf16LinesAndAStrayLastByte) {
  using Lines = std::vector<std::u16string>;
  // An odd last byte cannot form a unit. It is dropped with the line before it and adds no line of
  // its own, but when it is all there is, it reads as one empty line.
  const std::pair<std::string, Lines> cases[] = {
      {Utf16Bytes(u"a\r\n\r\nb", false), {u"a", u"", u"b"}},
      {Utf16Bytes(u"a\n\nb", false), {u"a", u"b"}},
      {Utf16Bytes(u"Далее\r\nдень", false), {u"Далее", u"день"}},
      {Utf16Bytes(u"a\n", false) + "x", {u"a"}},
      {Utf16Bytes(u"ab", false) + "x", {u"ab"}},
      {"x", {u""}},
  };
  for (const auto& [bytes, lines] : cases) {
    EXPECT_EQ(LinesW(bytes), lines);
  }

  ByteBuffer buf;
  FillBuf(buf, Utf16Bytes(u"ab\ncd", false));
  EXPECT_EQ(buf.WideLineLength(0), 2);
  // The offset is in bytes and the result in units: "cd" starts after three units, at byte 6.
  EXPECT_EQ(buf.WideLineLength(6), 2);
  char16_t dest[3];
  buf.ReadWideLine(dest);
  EXPECT_EQ(std::u16string(dest), u"ab");
  EXPECT_EQ(buf.Pointer, 6);
}

TEST(ByteBufferTest, LoadFromFileReadsFromTheFilePositionAndAlwaysCloses) {
  TempDir dir;
  ByteBuffer buf;
  buf.LoadFromFile(dir.Write("empty.txt", "").c_str());
  EXPECT_EQ(buf.Len, 0);
  EXPECT_EQ(buf.Data, nullptr);

  buf.LoadFromFile(dir.Write("f.txt", "hello\n").c_str());
  EXPECT_EQ(buf.Len, 6);
  EXPECT_EQ(buf.Pointer, 0);
  EXPECT_EQ(buf.ReadAnsiString(), "hello");

  ReadOnlyFile file;
  file.SetFileName(dir / "f.txt");
  file.Open();
  // Loading takes what lies between the file position and the end: 6 - 2 = 4 bytes.
  file.SetPointer(2, 0);
  buf.LoadFromFile(file);
  EXPECT_EQ(std::string(static_cast<char*>(buf.Data), static_cast<size_t>(buf.Len)), "llo\n");
  EXPECT_EQ(file.OpenCount, 1); // the caller's open is left as it was
  file.Close();

  // Old content is put in so that the zero length below shows it is dropped even when the open
  // fails.
  FillBuf(buf, "old");
  const std::string missing = dir / "missing.txt";
  EXPECT_EQ(ErrorOf([&] { buf.LoadFromFile(missing.c_str()); }),
            "TFileVx.Open. FileName=" + missing);
  EXPECT_EQ(buf.Len, 0);

  file.SetFileName(dir / "f.txt");
  file.Open();
  file.SetPointer(100, 0); // beyond the end: nothing can be read there
  // The count is size minus position, 6 - 100 = -94, and it is reported with EINVAL.
  EXPECT_EQ(ErrorOf([&] { buf.LoadFromFile(file); }),
            "TFileVx.Read. FileName=" + (dir / "f.txt") +
                " kolbyte=-94 GetLastError=" + std::to_string(EINVAL));
  EXPECT_EQ(file.OpenCount, 1);
}
