/*
 * Checks interval lists from text to random draw: parsing, printing, building, membership, bounds,
 * drawing and file storage. Many tests parse a short text and compare the intervals through
 * IntervalsOf, while the draw tests seed the shared generator and replay or sample it. A draw must
 * use up a fixed number of generator steps, because later draws depend on the state left behind.
 * The file tests build the stored bytes by hand or write them with QuestWriterStream, then read
 * them through QuestReader.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <utility>
#include <vector>

#include "formula/MathError.h"
#include "formula/Range.h"
#include "formula/SharedRandom.h"
#include "quest/QuestStream.h"
#include "quest/ValueList.h"
#include "support/CodePage.h"
#include "support/Exception.h"

namespace {
using Intervals = std::vector<std::pair<int64_t, int64_t>>;

// Turns the two parallel bound vectors into pairs. Their sizes are compared with Count first,
// since the loop indexes both up to Count.
Intervals IntervalsOf(const Range& range) {
  Intervals result;
  EXPECT_EQ(range.LowBounds.size(), static_cast<size_t>(range.Count));
  EXPECT_EQ(range.HighBounds.size(), static_cast<size_t>(range.Count));
  for (int32_t i = 0; i < range.Count; ++i) {
    result.emplace_back(range.LowBounds[i], range.HighBounds[i]);
  }
  return result;
}

Intervals Parsed(const std::string& text) {
  Range range;
  range.ParseText(text);
  return IntervalsOf(range);
}

// An item without a usable number yields this interval: the starting minimum 200000000 and maximum
// -200000000 are left untouched and end up in order.
const std::pair<int64_t, int64_t> Wide = {-200000000, 200000000};
} // namespace

TEST(RangeParse, TextToIntervals) {
  struct Case {
    const char* text;
    Intervals expected;
  };
  // An item ends at a semicolon or closing bracket, so the unclosed 2 of "[1;2" is lost and "1"
  // gives nothing. An item spans the least to the greatest of its numbers: "[1h3h2]" gives 1 to 3.
  // Skipped characters don't separate digits, which turns "7[1]" into 71 and "[1H5]" into 15.
  const Case cases[] = {
      {"[1h5;7;-3h-1]", {{1, 5}, {7, 7}, {-3, -1}}},
      {"", {}},
      {";", {}},
      {" ;", {Wide}},
      {"\r\n;", {Wide}},
      {"[]", {Wide}},
      {"[h]", {Wide}},
      {"[;]", {Wide, Wide}},
      {";5]", {Wide, {5, 5}}},
      {"[5h1]", {{1, 5}}},
      {"[1h3h5]", {{1, 5}}},
      {"[1h3h2]", {{1, 3}}},
      {"[5h]", {{5, 5}}},
      {"[1;2", {{1, 1}}},
      {"1]", {{1, 1}}},
      {"1", {}},
      {"7[1]", {{71, 71}}},
      {"[1 2]", {{12, 12}}},
      {"[1\r\n2]", {{12, 12}}},
      {"[-5h-10]", {{-10, -5}}},
      {"[--5]", {Wide}},
      {"[5-3]", {Wide}},
      {"[9999999999]", {Wide}},
      {"[2147483647;-2147483648]", {{200000000, 2147483647}, {-2147483648LL, -200000000}}},
      {"[2147483648]", {Wide}},
      {"[1H5]", {{15, 15}}},
      // The running minimum and maximum start at 200000000 and -200000000.
      {"[300000000]", {{200000000, 300000000}}},
      {"[-300000000]", {{-300000000, -200000000}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Parsed(c.text), c.expected) << "text '" << c.text << "'";
  }
}

TEST(RangePrint, ToTextAndBack) {
  struct Case {
    Intervals intervals;
    const char* text;
  };
  const Case cases[] = {
      {{}, "["},
      {{{4, 4}}, "[4]"},
      {{{-2, 3}}, "[-2h3]"},
      {{{1, 5}, {7, 7}, {-3, -1}}, "[1h5;7;-3h-1]"},
      {{{-2147483648LL, 2147483647}}, "[-2147483648h2147483647]"},
  };
  for (const Case& c : cases) {
    Range range;
    for (const auto& [low, high] : c.intervals) {
      range.AddInterval(low, high);
    }
    EXPECT_EQ(range.ToText(), c.text);
    // Reading the printed text back must give the same intervals, also for the empty range, whose
    // lone "[" closes no item.
    EXPECT_EQ(Parsed(range.ToText()), c.intervals) << c.text;
  }
}

TEST(RangeBuild, AddAssignAppend) {
  Range range;
  range.AddInterval(5, 1);
  EXPECT_EQ(IntervalsOf(range), (Intervals{{1, 5}}));

  // AddValue cuts the fraction off towards zero, so 2.9 gives 2 and -2.9 gives -2. The three
  // values after these, a NaN, infinity and 1e19, don't fit in 64 bits and add no interval.
  range.AddValue(2.9);
  range.AddValue(-2.9);
  range.AddValue(RealFromBits(0xFFFF, 0xC000000000000000));
  range.AddValue(RealFromBits(0x7FFF, Extended::IntegerBit));
  range.AddValue(1e19);
  EXPECT_EQ(IntervalsOf(range), (Intervals{{1, 5}, {2, 2}, {-2, -2}}));

  Range copy;
  copy.Assign(range);
  copy.AddInterval(9, 9);
  EXPECT_EQ(range.Count, 3);

  Range empty;
  copy.AppendRange(empty);
  EXPECT_EQ(copy.Count, 4);
  // Appending a range to itself must double the four intervals once, even though source and target
  // are the same vectors.
  copy.AppendRange(copy);
  EXPECT_EQ(IntervalsOf(copy),
            (Intervals{{1, 5}, {2, 2}, {-2, -2}, {9, 9}, {1, 5}, {2, 2}, {-2, -2}, {9, 9}}));

  ValueList list;
  list.Add(3);
  list.Add(-1);
  copy.AssignValues(list);
  EXPECT_EQ(IntervalsOf(copy), (Intervals{{3, 3}, {-1, -1}}));
  copy.AssignValues(ValueList());
  EXPECT_EQ(copy.Count, 0);
}

TEST(RangeContains, RoundsHalvesToEven) {
  struct Case {
    const char* text;
    Real x;
    bool expected;
  };
  // A tie goes to the even neighbour: 2.5 becomes 2, so "[2]" contains it and "[3]" does not,
  // while 3.5 becomes 4.
  const Case cases[] = {
      {"[3]", 2.5, false},  {"[2]", 2.5, true},    {"[4]", 3.5, true}, {"[-2]", -2.5, true},
      {"[1h5]", 5.4, true}, {"[1h5]", 5.6, false}, {"[", 1, false},    {"[7;1h2]", 2, true},
  };
  for (const Case& c : cases) {
    Range range;
    range.ParseText(c.text);
    EXPECT_EQ(range.Contains(c.x), c.expected) << c.text << " " << static_cast<double>(c.x);
  }
  Range range;
  range.ParseText("[1]");
  // Contains throws for a value beyond 64 bits, where AddValue ignores it.
  EXPECT_THROW(range.Contains(RealFromBits(0x7FFF, Extended::IntegerBit)), EMathError);
  EXPECT_THROW(range.Contains(1e30), EMathError);
}

TEST(RangeBounds, SmallestAndLargest) {
  Range range;
  range.ParseText("[5h9;-3;4h20]");
  EXPECT_EQ(range.LowBound(), -3);
  EXPECT_EQ(range.HighBound(), 20);
}

TEST(RangeRandom, TwoDrawsPerCallNoneWhenEmpty) {
  RandomGenerator& generator = CurrentRandom();
  generator.Seed(99);
  Range seven;
  seven.ParseText("[7]");
  EXPECT_EQ(seven.RandomValue(), 7);
  RandomGenerator expected;
  expected.Seed(99);
  // Even a single possible value costs two draws, each from one choice. Skipping them would leave
  // the generator in another state and change the draws that follow.
  expected.Random(1);
  expected.Random(1);
  EXPECT_EQ(generator.GetState(), expected.GetState());

  Range empty;
  EXPECT_EQ(empty.RandomValue(), 0);
  EXPECT_EQ(generator.GetState(), expected.GetState());
}

TEST(RangeRandom, FirstDrawPicksIntervalSecondPicksValue) {
  CurrentRandom().Seed(4242);
  RandomGenerator replay;
  replay.Seed(4242);
  Range range;
  range.ParseText("[1h3;10h19]");
  for (int i = 0; i < 50; ++i) {
    // The intervals hold 3 and 10 values, 13 together. Positions 0 to 2 pick the first and 3 to 12
    // the second, so longer intervals are drawn more often; the second draw is then an offset from
    // the low bound.
    const int64_t position = replay.Random(13);
    const int64_t expected = position < 3 ? 1 + replay.Random(3) : 10 + replay.Random(10);
    EXPECT_EQ(range.RandomValue(), expected);
  }
}

TEST(RangeRandom, CoversEveryValueAndNoOther) {
  CurrentRandom().Seed(1);
  Range range;
  range.ParseText("[-2h1;5;5]");
  std::set<Real> seen;
  for (int i = 0; i < 400; ++i) {
    seen.insert(range.RandomValue());
  }
  EXPECT_EQ(seen, (std::set<Real>{-2, -1, 0, 1, 5}));
}

TEST(RangeRandom, RangesBeyond32BitCountsStayInside) {
  CurrentRandom().Seed(5);
  Range range;
  // This interval has 2^64 values, a count that no 64-bit integer holds, so only a finite result
  // is asked for.
  range.AddInterval(std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max());
  range.AddInterval(-5000000000LL, 5000000000LL);
  for (int i = 0; i < 100; ++i) {
    const Real v = range.RandomValue();
    EXPECT_TRUE(IsFinite(v));
  }
  Range wide;
  wide.AddInterval(-5000000000LL, 5000000000LL);
  for (int i = 0; i < 100; ++i) {
    const Real v = wide.RandomValue();
    EXPECT_GE(v, Real(-5000000000.0));
    EXPECT_LE(v, Real(5000000000.0));
  }
}

TEST(RangeFile, ReadsStoredTextUntrimmed) {
  // [1h5;7] as one chunk.
  std::vector<uint8_t> bytes = {1, 0, 0, 0, 7, 0, 0, 0};
  // The length 7 counts characters, and each one follows as two bytes, low byte first.
  for (const char c : std::string("[1h5;7]")) {
    bytes.push_back(static_cast<uint8_t>(c));
    bytes.push_back(0);
  }
  QuestReader reader("range.qm", bytes);
  Range range;
  range.ReadFromFile(reader);
  EXPECT_EQ(IntervalsOf(range), (Intervals{{1, 5}, {7, 7}}));

  // A stored ";" reads after a line break, so it is no longer the empty range.
  QuestReader semicolon("range.qm", {1, 0, 0, 0, 1, 0, 0, 0, ';', 0});
  range.ReadFromFile(semicolon);
  EXPECT_EQ(IntervalsOf(range), (Intervals{Wide}));
}

TEST(RangeFile, TextBeyondAsciiReadsAsItsEightBitForm) {
  // Only ASCII characters mean anything to the scanner; every other
  // character, a broken surrogate or a full-width digit included, is
  // skipped as it is in the 8-bit form of the text.
  const std::u16string texts[] = {u"[1h5;7]",
                                  u"[Ж1hЯ5;\u0660 7]",
                                  u"[\uFF11h\uFF15]",
                                  u"[\xD800 2h3\xDC00;4]",
                                  u"\u4E00;\u4E01]",
                                  u";",
                                  u"",
                                  u"[-\u00AD-3h9]"};
  for (const std::u16string& text : texts) {
    std::vector<uint8_t> bytes = {1, 0, 0, 0};
    const uint32_t length = static_cast<uint32_t>(text.size());
    for (int i = 0; i < 4; ++i) {
      bytes.push_back(static_cast<uint8_t>(length >> (8 * i)));
    }
    for (const char16_t unit : text) {
      bytes.push_back(static_cast<uint8_t>(unit & 0xFF));
      bytes.push_back(static_cast<uint8_t>(unit >> 8));
    }
    QuestReader reader("range.qm", bytes);
    Range range;
    range.ReadFromFile(reader);
    // The expected side puts the line break in front itself, because ReadFromFile parses the
    // stored text after one.
    EXPECT_EQ(IntervalsOf(range), Parsed(WideToAnsi(u"\r\n" + text))) << WideToAnsi(text);
  }
}

TEST(RangeFile, WriteReadsBack) {
  Range range;
  range.ParseText("[1h5;7;-3h-1]");
  QuestWriterStream out;
  range.WriteToFile(out);
  QuestReader in("range.qm", out.Data());
  Range back;
  back.ReadFromFile(in);
  EXPECT_EQ(IntervalsOf(back), IntervalsOf(range));
  EXPECT_EQ(in.Remaining(), 0u);
}

TEST(RangeFile, ShortFileRaisesAndLeavesTheRangeEmpty) {
  QuestReader reader("range.qm", {1, 0, 0, 0, 9, 0, 0, 0, '[', 0});
  Range range;
  range.ParseText("[1h5]");
  // The length promises nine characters and one follows. The interval parsed before must be gone
  // even though the read fails.
  EXPECT_THROW(range.ReadFromFile(reader), EInOutError);
  EXPECT_EQ(range.Count, 0);
}
