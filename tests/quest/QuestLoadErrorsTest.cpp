// Broken and hostile quest files: every one ends in a clear input/output
// error, never in a crash, a hang or storage past the model's capacities.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "QuestBuilder.h"
#include "formula/Formula.h"
#include "support/Exception.h"

namespace {

using ::testing::HasSubstr;

// Two locations and two paths with texts; the three quest texts empty, so
// that the counts sit 20 and 16 bytes before the end of a file without
// records.
void ClearQuestTexts(Quest& Game) {
  Game.QuestSuccessGovMessage.Clear();
  Game.QuestDescription.Clear();
  Game.QuestTargetName.Clear();
}

QuestBuilder SmallQuest() {
  QuestBuilder b;
  b.ActivateParameter(1, 0, 10, 5);
  b.Start(1, u"start");
  b.Success(2, u"end");
  b.AddPath(1, 2, u"go", u"went");
  b.AddPath(2, 1, u"back");
  ClearQuestTexts(b.Game());
  return b;
}

// A quest without records, its three quest texts empty.
std::vector<uint8_t> EmptyQuestBytes() {
  QuestBuilder empty;
  ClearQuestTexts(empty.Game());
  return empty.Bytes();
}

void Patch(std::vector<uint8_t>& Bytes, size_t Offset, int32_t Value) {
  std::memcpy(Bytes.data() + Offset, &Value, 4);
}

std::string LoadError(const std::vector<uint8_t>& Bytes, Quest& Game) {
  QuestReader reader("broken.qm", Bytes);
  try {
    Game.LoadFromReader(reader);
  } catch (const EInOutError& error) {
    return error.Message();
  }
  return "";
}

class QuestLoadErrors : public ::testing::TestWithParam<int32_t> {};

TEST_P(QuestLoadErrors, ACutAnywhereRaisesTheEndOfFileErrorNamingFileAndOffset) {
  const std::vector<uint8_t> whole = SmallQuest().Bytes(GetParam());
  QuestBuilder target;
  QuestBuilder copy;
  // Every cut in a small file; in a large one a stride that still lands in
  // every kind of field, so that the test stays quick.
  const size_t stride = whole.size() / 1500 + 1;
  for (size_t size = 0; size < whole.size(); size += stride) {
    const std::string message =
        LoadError(std::vector<uint8_t>(whole.begin(), whole.begin() + size), target.Game());
    ASSERT_THAT(message, HasSubstr("broken.qm")) << "cut at " << size;
    ASSERT_THAT(message, HasSubstr("offset")) << "cut at " << size;
    // What a failed load leaves must still be safe to copy.
    if (size % (64 * stride) == 0) {
      copy.Game().CopyFrom(target.Game());
    }
  }
  EXPECT_EQ(LoadError(whole, target.Game()), "");
  EXPECT_EQ(target.Game().PathCount, 2);
}

INSTANTIATE_TEST_SUITE_P(OldestAndNewest, QuestLoadErrors,
                         ::testing::Values(1111111111, 1111111116, 1111111123));

TEST(QuestLoadErrors, CutInThePathRecordsKeepsWhatWasRead) {
  QuestBuilder b = SmallQuest();
  const std::vector<uint8_t> whole = b.Bytes();
  // The last path is the last record: cut inside its texts.
  const std::vector<uint8_t> cut(whole.begin(), whole.end() - 3);
  QuestBuilder target;
  EXPECT_THAT(LoadError(cut, target.Game()), HasSubstr("broken.qm"));
  const Quest& g = target.Game();
  EXPECT_EQ(g.LocationCount, 2);
  EXPECT_EQ(g.PathCount, 2);
  EXPECT_EQ(TrimText(g.Locations[2]->Texts[1].Text), u"end");
  EXPECT_EQ(TrimText(g.Paths[1]->ResultText.Text), u"went");
  EXPECT_EQ(g.Paths[2]->ToLocation, 1);
}

struct CountCase {
  const char* Name;
  size_t FromEnd; // offset of the count, counted back from the end
  int32_t Value;
  const char* Expected; // part of the error message; empty: loads
};

class QuestCounts : public ::testing::TestWithParam<CountCase> {};

TEST_P(QuestCounts, CountsAreCheckedBeforeAnythingIsSizedFromThem) {
  const CountCase& c = GetParam();
  std::vector<uint8_t> bytes = EmptyQuestBytes();
  Patch(bytes, bytes.size() - c.FromEnd, c.Value);
  QuestBuilder target;
  const std::string message = LoadError(bytes, target.Game());
  if (std::string(c.Expected).empty()) {
    EXPECT_EQ(message, "");
  } else {
    EXPECT_THAT(message, HasSubstr(c.Expected));
    EXPECT_THAT(message, HasSubstr("broken.qm"));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, QuestCounts,
    ::testing::Values(CountCase{"TooManyLocations", 20, 401, "LocationCount 401 is more than 400"},
                      CountCase{"TooManyPaths", 16, 1201, "PathCount 1201 is more than 1200"},
                      CountCase{"HugeLocations", 20, 0x7FFFFFFF, "LocationCount"},
                      CountCase{"AllowedButMissing", 20, 400, "Read beyond end"},
                      CountCase{"NegativeLocations", 20, -3, ""},
                      CountCase{"NegativePaths", 16, INT32_MIN, ""},
                      CountCase{"ChunkCountBeyondTheFile", 4, 0x7FFFFFFF, "Read beyond end"}),
    [](const ::testing::TestParamInfo<CountCase>& info) { return info.param.Name; });

TEST(QuestLoadErrors, NegativeCountsReadNoRecordsAndKeepTheirValue) {
  QuestBuilder b = SmallQuest();
  std::vector<uint8_t> bytes = b.Bytes();
  // Counts of a file with records: find them by writing the same header
  // with no records.
  b.Game().LocationCount = 0;
  b.Game().PathCount = 0;
  const size_t countOffset = b.Bytes().size() - 20;
  Patch(bytes, countOffset, -1);
  Patch(bytes, countOffset + 4, -7);
  QuestBuilder target;
  EXPECT_EQ(LoadError(bytes, target.Game()), "");
  EXPECT_EQ(target.Game().LocationCount, -1);
  EXPECT_EQ(target.Game().PathCount, -7);
  EXPECT_EQ(target.Game().FindLocationIndex(1), 0);
}

TEST(QuestLoadErrors, AShortFileDeclaringManyRecordsMakesNoObjectsForThem) {
  std::vector<uint8_t> bytes = EmptyQuestBytes();
  Patch(bytes, bytes.size() - 20, 400);
  QuestBuilder target;
  EXPECT_THAT(LoadError(bytes, target.Game()), HasSubstr("Read beyond end"));
  EXPECT_NE(target.Game().Locations[1], nullptr);
  EXPECT_EQ(target.Game().Locations[2], nullptr);
}

TEST(QuestLoadErrors, MoreThanTenViewStringsIsRefusedNamingTheField) {
  std::vector<uint8_t> bytes = SmallQuest().Bytes(1111111123);
  // Parameter 1 starts right after the 57-byte header; its count follows
  // the first 20 bytes.
  Patch(bytes, 57 + 20, 11);
  QuestBuilder target;
  const std::string message = LoadError(bytes, target.Game());
  EXPECT_THAT(message, HasSubstr("ViewStringCount 11 is more than 10"));
  EXPECT_THAT(message, HasSubstr("offset 77"));
}

TEST(QuestLoadErrors, ValueListCountsBelowZeroOrBeyondTheFileAreRefused) {
  EnsureMessageTexts();
  for (int32_t count : {-1, INT32_MIN, 0x7FFFFFFF}) {
    QuestWriterStream s;
    for (int32_t v : {0, 0, 1, 0, 0}) {
      s.WriteInt32(v);
    }
    s.WriteByte(0);
    s.WriteByte(0);
    s.WriteInt32(count); // ValueGate
    s.WriteByte(1);
    QuestReader reader("broken.qm", s.Data());
    ParameterDelta d;
    EXPECT_THROW(d.ReadFromFile(reader, DeltaRecordForm::D2), EInOutError) << count;
    EXPECT_EQ(d.ValueGate.Count, 0);
  }
}

TEST(QuestLoadErrors, ChunkLengthBeyondTheFileIsTheEndOfFileError) {
  QuestBuilder empty;
  empty.Game().QuestTargetName.Clear();
  std::vector<uint8_t> bytes = empty.Bytes();
  // The last field, QuestTargetName, becomes one chunk of 2^31 - 1 units.
  Patch(bytes, bytes.size() - 4, 1);
  bytes.insert(bytes.end(), {0xFF, 0xFF, 0xFF, 0x7F});
  QuestBuilder target;
  EXPECT_THAT(LoadError(bytes, target.Game()), HasSubstr("Read beyond end"));
}

TEST(QuestLoadErrors, MissingFileIsAnInputOutputErrorAfterClearing) {
  QuestBuilder b = SmallQuest();
  Quest& g = b.Game();
  EXPECT_THROW(g.LoadFromFile("/nonexistent/quest.qm"), EInOutError);
  EXPECT_EQ(g.LocationCount, 0);
  EXPECT_EQ(g.Parameters[1].Active, 0);
}

} // namespace

namespace {

// Every text that holds a formula, and how a load error names it.
struct FormulaField {
  std::function<TextField&(Quest&)> Field;
  std::string Named;
};

const std::vector<FormulaField> FormulaFields = {
    {[](Quest& q) -> TextField& { return q.Paths[2]->Condition; }, "the condition of path 2"},
    {[](Quest& q) -> TextField& { return q.Paths[1]->Deltas[3].Formula; },
     "the change formula of parameter 3 on path 1"},
    {[](Quest& q) -> TextField& { return q.Locations[2]->Deltas[48].Formula; },
     "the change formula of parameter 48 at location 2"},
    {[](Quest& q) -> TextField& { return q.Locations[1]->TextFormula; },
     "the text formula of location 1"},
};

} // namespace

TEST(QuestLoadErrors, AFormulaLongerThanTheBoundIsRefusedNamingItAndWhereItStarts) {
  for (const FormulaField& field : FormulaFields) {
    SCOPED_TRACE(field.Named);
    // At the bound, blanks and line breaks around it not counted: it loads.
    QuestBuilder fits = SmallQuest();
    field.Field(fits.Game()).Text = u" \r\n" + std::u16string(MaxFormulaLength, u'1') + u"\t";
    EXPECT_EQ(FormulaLength(field.Field(*fits.Reload()).Text), MaxFormulaLength);

    // One character more, a Cyrillic one, which takes two bytes.
    QuestBuilder beyond = SmallQuest();
    field.Field(beyond.Game()).Text = std::u16string(MaxFormulaLength - 1, u'1') + u"д";
    const std::vector<uint8_t> bytes = beyond.Bytes();
    Quest game;
    const std::string error = LoadError(bytes, game);
    const std::string head = "Quest file broken.qm, byte offset ";
    ASSERT_EQ(error.rfind(head, 0), 0u) << error;
    EXPECT_THAT(error, ::testing::EndsWith(": " + field.Named +
                                           " is 65537 characters long, more than 65536"));
    // The offset is that of the field: one chunk of 65,536 units.
    const size_t offset = std::stoul(error.substr(head.size()));
    int32_t chunks = 0;
    int32_t units = 0;
    ASSERT_LT(offset + 8, bytes.size());
    std::memcpy(&chunks, bytes.data() + offset, 4);
    std::memcpy(&units, bytes.data() + offset + 4, 4);
    EXPECT_EQ(chunks, 1);
    EXPECT_EQ(units, MaxFormulaLength);
  }
}
