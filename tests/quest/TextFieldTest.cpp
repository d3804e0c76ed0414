/*
 * The tests build byte images by hand, run them through a TextField and compare text, bytes and
 * errors. PutInt32 and PutChunk lay out a chunk count, then a length and UTF-16 units for each
 * chunk; ReadText decodes such an image and reports how far the reader got. Reading puts a line
 * break before each chunk, so the two ways of writing differ: one trims the text first, the other
 * restores what was read.
 */
#include <gtest/gtest.h>

#include <vector>

#include "quest/QuestStream.h"
#include "quest/TextField.h"
#include "support/Exception.h"

namespace {
void PutInt32(std::vector<uint8_t>& bytes, int32_t value) {
  // The unsigned cast lets a negative value shift as its two's complement bits: -5 is stored as FB
  // FF FF FF, low byte first.
  const uint32_t v = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) {
    bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
}

void PutChunk(std::vector<uint8_t>& bytes, const std::u16string& text) {
  // The length counts 16-bit units, not bytes: "z" becomes 01 00 00 00 7A 00.
  PutInt32(bytes, static_cast<int32_t>(text.size()));
  for (const char16_t unit : text) {
    bytes.push_back(static_cast<uint8_t>(unit & 0xFF));
    bytes.push_back(static_cast<uint8_t>(unit >> 8));
  }
}

std::u16string ReadText(const std::vector<uint8_t>& bytes, size_t* consumed = nullptr) {
  QuestReader reader("text.qm", bytes);
  TextField field;
  field.ReadFromFile(reader);
  if (consumed != nullptr) {
    *consumed = reader.Offset();
  }
  return field.Text;
}
} // namespace

TEST(TextField, ReadsChunksAfterLineBreaks) {
  struct Case {
    std::vector<std::u16string> chunks;
    std::u16string expected;
  };
  const Case cases[] = {
      {{u"ab", u"cd"}, u"\r\nab\r\ncd"},
      {{u"Привет"}, u"\r\nПривет"},
      {{u""}, u"\r\n"},
      {{u"", u"x"}, u"\r\n\r\nx"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes;
    PutInt32(bytes, static_cast<int32_t>(c.chunks.size()));
    for (const std::u16string& chunk : c.chunks) {
      PutChunk(bytes, chunk);
    }
    size_t consumed = 0;
    EXPECT_EQ(ReadText(bytes, &consumed), c.expected);
    EXPECT_EQ(consumed, bytes.size());
  }
  EXPECT_EQ(TrimText(u"\r\nab\r\ncd"), u"ab\r\ncd");
}

TEST(TextField, CountOfZeroOrLessIsEmptyAndTakesFourBytes) {
  // INT32_MIN is spelled as a subtraction because 2147483648 does not fit an int, and a wider
  // element would break the list's single type.
  for (const int32_t count : {0, -1, -2147483647 - 1}) {
    std::vector<uint8_t> bytes;
    PutInt32(bytes, count);
    PutInt32(bytes, 77); // the next field, not to be touched
    size_t consumed = 0;
    EXPECT_EQ(ReadText(bytes, &consumed), u"");
    EXPECT_EQ(consumed, 4u);
  }
}

TEST(TextField, NegativeChunkLengthIsAnEmptyChunk) {
  std::vector<uint8_t> bytes;
  PutInt32(bytes, 2);
  // The bad length costs only its own four bytes. The chunk still counts and gives its line break,
  // and "z" is read from the very next byte.
  PutInt32(bytes, -5);
  PutChunk(bytes, u"z");
  EXPECT_EQ(ReadText(bytes), u"\r\n\r\nz");
}

TEST(TextField, ShortFileRaisesBeforeReservingAndKeepsNothing) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  std::vector<uint8_t> hugeChunk;
  PutInt32(hugeChunk, 1);
  // The length promises 2147483647 units with nothing behind it. Trusting it would ask for about 4
  // GiB, and a failed allocation would not be the EInOutError expected below.
  PutInt32(hugeChunk, 2147483647);
  std::vector<uint8_t> hugeCount;
  PutInt32(hugeCount, 2147483647);
  std::vector<uint8_t> cutChunk;
  PutInt32(cutChunk, 1);
  // Three units need six bytes and one follows, so the data ends inside the first unit.
  PutInt32(cutChunk, 3);
  cutChunk.push_back('a');
  const Case cases[] = {
      {"huge chunk", hugeChunk}, {"huge count", hugeCount}, {"cut chunk", cutChunk}, {"empty", {}}};
  for (const Case& c : cases) {
    QuestReader reader("short.qm", c.bytes);
    TextField field;
    // Old text is put in first, so that the empty result shows a failed read clears the field.
    field.Text = u"kept?";
    EXPECT_THROW(field.ReadFromFile(reader), EInOutError) << c.name;
    EXPECT_TRUE(field.Text.empty()) << c.name;
  }
}

TEST(TextField, WriteStoresTheTrimmedTextAsOneChunk) {
  TextField field;
  field.Text = u"  abc  ";
  QuestWriterStream out;
  field.WriteToFile(out);
  std::vector<uint8_t> expected;
  PutInt32(expected, 1);
  PutChunk(expected, u"abc");
  EXPECT_EQ(out.Data(), expected);
  // Trimmed writing does not round-trip: "  abc  " comes back without its spaces and with a line
  // break in front.
  EXPECT_EQ(ReadText(out.Data()), u"\r\nabc");
}

TEST(TextField, ExactWriteIsTheInverseOfReading) {
  // These are texts a read can yield: empty, or starting with CR LF. The lone CR and LF in the
  // last must survive unchanged.
  const std::u16string texts[] = {
      u"",         u"\r\n",           u"\r\nab\r\ncd", u"\r\n  spaced  ",
      u"\r\n\r\n", u"\r\nПривет\r\n", u"\r\na\rb\n"};
  for (const std::u16string& text : texts) {
    TextField field;
    field.Text = text;
    QuestWriterStream out;
    field.WriteExactToFile(out);
    size_t consumed = 0;
    EXPECT_EQ(ReadText(out.Data(), &consumed), text);
    EXPECT_EQ(consumed, out.Data().size());
  }
  // A text without the leading line break reads back after one.
  TextField plain;
  plain.Text = u"abc";
  QuestWriterStream out;
  plain.WriteExactToFile(out);
  EXPECT_EQ(ReadText(out.Data()), u"\r\nabc");
}

TEST(TextField, LongTextReadsAndWritesUnitByUnitInFileOrder) {
  // Longer than the blocks a reader copies at a time, and with units whose
  // two bytes differ, so that a block boundary or a swapped byte shows.
  std::u16string units;
  for (int32_t i = 0; i < 3000; ++i) {
    // The odd multiplier makes all 3000 units distinct, so a lost or moved unit shows. For i = 1
    // the unit is 0x9E37, stored as 37 9E.
    units += static_cast<char16_t>((i * 40503) & 0xFFFF);
  }
  std::vector<uint8_t> bytes;
  PutInt32(bytes, 1);
  PutChunk(bytes, units);
  size_t consumed = 0;
  EXPECT_EQ(ReadText(bytes, &consumed), u"\r\n" + units);
  EXPECT_EQ(consumed, bytes.size());

  TextField field;
  field.Text = units;
  QuestWriterStream out;
  field.WriteExactToFile(out);
  EXPECT_EQ(out.Data(), bytes);
}

TEST(TextField, ClearAndCopy) {
  TextField a;
  a.Text = u"\r\n x ";
  TextField b;
  b.CopyFrom(a);
  EXPECT_EQ(b.Text, u"\r\n x ");
  b.Clear();
  EXPECT_TRUE(b.Text.empty());
  EXPECT_EQ(a.Text, u"\r\n x ");
}
