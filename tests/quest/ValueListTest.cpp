/*
 * Checks an integer list that keeps its elements from position 1, with slot 0 as a filler, so an
 * empty list has Count 0 but one slot. Byte images built by PutInt32 go through a reader into the
 * list and back out through a writer, which holds both directions to one layout: count, one
 * Include byte, then the values. The last test works on the slot storage itself.
 */
#include <gtest/gtest.h>

#include <vector>

#include "quest/QuestStream.h"
#include "quest/ValueList.h"
#include "support/Exception.h"

namespace {
void PutInt32(std::vector<uint8_t>& bytes, int32_t value) {
  // Lowest byte first, so 3 becomes 03 00 00 00. Going through the unsigned type makes -1 four FF
  // bytes without shifting a negative number.
  const uint32_t v = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) {
    bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
}
} // namespace

TEST(ValuesList, ClearGivesAnEmptyIncludeList) {
  ValueList list;
  EXPECT_EQ(list.Include, 1);
  EXPECT_EQ(list.Count, 0);
  list.Include = 0;
  list.Add(4);
  list.Clear();
  EXPECT_EQ(list.Include, 1);
  EXPECT_EQ(list.Count, 0);
  EXPECT_EQ(list.Values.size(), 1u);
}

TEST(ValuesList, ReadsRecordToPositionsFromOne) {
  std::vector<uint8_t> bytes;
  PutInt32(bytes, 3);
  bytes.push_back(0);
  for (const int32_t v : {5, -7, 2147483647}) {
    PutInt32(bytes, v);
  }
  QuestReader reader("list.qm", bytes);
  ValueList list;
  list.ReadFromFile(reader);
  EXPECT_EQ(list.Count, 3);
  EXPECT_EQ(list.Include, 0);
  EXPECT_EQ(list.Values, (std::vector<int32_t>{0, 5, -7, 2147483647}));
  // All 17 bytes must be used up: 4 of count, 1 of Include and 3 * 4 of values.
  EXPECT_EQ(reader.Remaining(), 0u);

  QuestWriterStream out;
  list.WriteToFile(out);
  EXPECT_EQ(out.Data(), bytes);

  ValueList copy;
  copy.CopyFrom(list);
  EXPECT_EQ(copy.Values, list.Values);
  EXPECT_EQ(copy.Include, 0);
}

TEST(ValuesList, BadCountsRaiseAndLeaveTheListEmpty) {
  struct Case {
    const char* name;
    int32_t count;
    const char* message;
  };
  // 1000000000 * 4 = 4000000000 does not fit a signed 32-bit integer, so the message is right only
  // if the size is worked out in a wider type.
  const Case cases[] = {
      {"negative", -1, "count -1 is negative"},
      {"beyond the file", 1000000000, "value list needs 4000000000 bytes"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes;
    PutInt32(bytes, c.count);
    bytes.push_back(1);
    PutInt32(bytes, 9);
    QuestReader reader("list.qm", bytes);
    ValueList list;
    // A value put in beforehand shows that a failed read empties the list and does not just leave
    // it alone.
    list.Add(3);
    try {
      list.ReadFromFile(reader);
      ADD_FAILURE() << c.name << " was accepted";
    } catch (const EInOutError& error) {
      EXPECT_NE(error.Message().find(c.message), std::string::npos) << error.Message();
      EXPECT_NE(error.Message().find("list.qm"), std::string::npos) << error.Message();
    }
    EXPECT_EQ(list.Count, 0) << c.name;
    EXPECT_EQ(list.Values.size(), 1u) << c.name;
  }
}

// The first slots live inside the list and the rest on the heap: every
// length across that border keeps its values through growth, copy and move.
TEST(ValuesList, ValuesSurviveGrowthCopyAndMoveAtEveryLength) {
  for (int32_t count = 0; count <= 6; ++count) {
    ValueList list;
    std::vector<int32_t> expected{0};
    for (int32_t k = 1; k <= count; ++k) {
      list.Add(-k * 1000);
      expected.push_back(-k * 1000);
    }
    ASSERT_EQ(list.Values, expected) << count;

    ValueList copy;
    copy.Add(99); // storage of its own to be replaced
    copy.CopyFrom(list);
    ValueSlots moved(std::move(list.Values));
    ValueSlots assigned;
    // Five sevens give the target contents of its own, which the move assignment has to replace at
    // each length.
    assigned.assign(5, 7);
    assigned = std::move(moved);
    list.Values = copy.Values;
    list.Values.push_back(1); // the copies own their storage
    EXPECT_EQ(copy.Values, expected) << count;
    EXPECT_EQ(assigned, expected) << count;
    EXPECT_EQ(moved.size(), 0u) << count;
  }
}
