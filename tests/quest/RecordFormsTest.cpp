// Record forms assembled byte by byte from the layouts of the file format,
// independent of the quest writer, and read by the model's own readers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "QuestBuilder.h"

namespace {

// Assembles records of the quest file field by field and lets the model's ReadFromFile methods
// parse them, so a layout is checked without the quest writer agreeing with itself. RecordBytes
// collects the fields in the order of its calls, which is therefore the layout under test; its
// Reader method turns them into a QuestReader, and the fixture's Read checks that the record is
// used up. Change records carry an Amount derived from their position, which shows where each one
// landed. The QuestLayout tests go the other way and check the bytes that a whole quest is written
// to.
class RecordBytes {
public:
  RecordBytes& I(int32_t Value) {
    S.WriteInt32(Value);
    return *this;
  }
  RecordBytes& B(uint8_t Value) {
    S.WriteByte(Value);
    return *this;
  }
  RecordBytes& F(double Value) {
    S.WriteDouble(Value);
    return *this;
  }
  // One chunk with these units; the empty text as chunk count 0.
  RecordBytes& T(const std::u16string& Text) {
    if (Text.empty()) {
      return I(0);
    }
    // A text is a chunk count, a unit count and then two bytes per unit, low byte first. "name"
    // takes 4 + 4 + 8 = 16 bytes, and its first unit is stored as 6E 00.
    I(1).I(static_cast<int32_t>(Text.size()));
    for (char16_t unit : Text) {
      B(static_cast<uint8_t>(unit & 0xFF)).B(static_cast<uint8_t>(unit >> 8));
    }
    return *this;
  }
  // The count comes before the Include flag, and the values follow: List(0, {3, 4}) is 4 + 1 + 8 =
  // 13 bytes.
  RecordBytes& List(uint8_t Include, std::initializer_list<int32_t> Values) {
    I(static_cast<int32_t>(Values.size())).B(Include);
    for (int32_t v : Values) {
      I(v);
    }
    return *this;
  }
  // A change record whose Amount tells which slot it went to.
  RecordBytes& Delta(DeltaRecordForm Form, int32_t Amount) {
    // The forms grow step by step: D2 puts GateMask in front of the fields of D1 and two lists
    // before the closing text, D3 adds IsAssign, and D4 adds IsFormula and the formula. With empty
    // lists and texts they take 22, 36, 37 and 42 bytes, so reading one form as another shifts
    // everything after it.
    if (Form != DeltaRecordForm::D1) {
      I(0); // GateMask
    }
    I(0).I(1).I(Amount).I(0).B(0).B(0); // GateMin GateMax Amount ViewChange AuxFlag IsPercent
    if (Form == DeltaRecordForm::D1) {
      return T(u"");
    }
    if (Form != DeltaRecordForm::D2) {
      B(0); // IsAssign
    }
    if (Form == DeltaRecordForm::D4) {
      B(0).T(u""); // IsFormula Formula
    }
    // The first list is ValueGate, the second ModGate, and the critical text closes the record.
    return List(1, {}).List(1, {}).T(u"");
  }
  // Amounts run from 101, so slot 9 must hold 109. A slot past the count keeps the default Amount
  // 0, which tells a record read from one never reached.
  RecordBytes& Deltas(DeltaRecordForm Form, int32_t Count) {
    for (int32_t i = 1; i <= Count; ++i) {
      Delta(Form, 100 + i);
    }
    return *this;
  }
  // Only the last digit is appended, so the tenth text with prefix "t" is "t0".
  RecordBytes& Texts(int32_t Count, const std::u16string& Prefix) {
    for (int32_t i = 1; i <= Count; ++i) {
      T(Prefix + static_cast<char16_t>(u'0' + i % 10));
    }
    return *this;
  }
  QuestReader Reader() const { return QuestReader("hand.qm", S.Data()); }
  size_t Size() const { return S.Data().size(); }

private:
  QuestWriterStream S;
};

class RecordForms : public ::testing::Test {
protected:
  // The tests create their model objects in the test body, which runs after SetUp, so the message
  // texts are there in time for the objects' defaults.
  void SetUp() override { EnsureMessageTexts(); }

  // The record must be consumed exactly.
  template <typename ObjectType, typename FormType>
  void Read(ObjectType& Object, const RecordBytes& Bytes, FormType Form) {
    // Bytes left over mean that a field, or some of the changes, was not read, even when all the
    // compared fields look right. Reading too much ends in the reader's end-of-file error instead.
    QuestReader reader = Bytes.Reader();
    Object.ReadFromFile(reader, Form);
    EXPECT_EQ(reader.Remaining(), 0u);
  }
};

TEST_F(RecordForms, D1StoresItsFieldsAndLeavesTheRestAtDefaults) {
  ParameterDelta d;
  // These fields have no place in a D1 record. They are given other values first, so that the
  // checks below prove the read resets them and does not merely leave a new object alone.
  d.GateMask = 9;
  d.IsAssign = 1;
  d.IsFormula = 1;
  d.Formula.Text = u"[p1]";
  d.ValueGate.Add(4);
  RecordBytes bytes;
  bytes.I(3).I(9).I(-2).I(2).B(1).B(1).T(u"crit");
  Read(d, bytes, DeltaRecordForm::D1);
  EXPECT_EQ(d.GateMin, 3);
  EXPECT_EQ(d.GateMax, 9);
  EXPECT_EQ(d.Amount, -2);
  EXPECT_EQ(d.ViewChange, 2);
  EXPECT_EQ(d.AuxFlag, 1);
  EXPECT_EQ(d.IsPercent, 1);
  // The reader puts a line break in front of a text that is not empty; an empty one stays empty,
  // as the D4 test shows.
  EXPECT_EQ(d.CriticalText.Text, u"\r\ncrit");
  EXPECT_EQ(d.GateMask, 0);
  EXPECT_EQ(d.IsAssign, 0);
  EXPECT_EQ(d.IsFormula, 0);
  EXPECT_EQ(d.Formula.Text, u"");
  EXPECT_EQ(d.ValueGate.Count, 0);
  EXPECT_EQ(d.ValueGate.Include, 1);
}

TEST_F(RecordForms, D2AndD3DifferOnlyInIsAssignBeforeTheLists) {
  ParameterDelta d2;
  RecordBytes b2;
  // In order: mask 7, gate 1..5, Amount 10, ViewChange 0, AuxFlag 0, IsPercent 1. The lists follow
  // at once, since D2 has no IsAssign byte.
  b2.I(7).I(1).I(5).I(10).I(0).B(0).B(1).List(0, {3, 4}).List(1, {2}).T(u"");
  Read(d2, b2, DeltaRecordForm::D2);
  EXPECT_EQ(d2.GateMask, 7);
  EXPECT_EQ(d2.IsAssign, 0);
  EXPECT_EQ(d2.ValueGate.Include, 0);
  ASSERT_EQ(d2.ValueGate.Count, 2);
  // List values count from 1, so the second stored value, 4, is at index 2.
  EXPECT_EQ(d2.ValueGate.Values[2], 4);
  EXPECT_EQ(d2.ModGate.Values[1], 2);

  ParameterDelta d3;
  RecordBytes b3;
  b3.I(0).I(0).I(1).I(5).I(0).B(0).B(1).B(1).List(1, {8}).List(1, {}).T(u"x");
  Read(d3, b3, DeltaRecordForm::D3);
  EXPECT_EQ(d3.IsPercent, 1);
  EXPECT_EQ(d3.IsAssign, 1);
  EXPECT_EQ(d3.ValueGate.Values[1], 8);
  EXPECT_EQ(d3.CriticalText.Text, u"\r\nx");
}

TEST_F(RecordForms, D4KeepsAFormulaFlagWithAnEmptyFormula) {
  ParameterDelta d;
  RecordBytes bytes;
  // The four bytes are AuxFlag, IsPercent, IsAssign and IsFormula. The flag is stored apart from
  // the text, so it must not be derived from whether the formula is empty.
  bytes.I(0).I(0).I(1).I(0).I(0).B(0).B(0).B(0).B(1).T(u"").List(1, {}).List(1, {}).T(u"");
  Read(d, bytes, DeltaRecordForm::D4);
  EXPECT_EQ(d.IsFormula, 1);
  EXPECT_EQ(d.Formula.Text, u"");
}

TEST_F(RecordForms, L1PutsTheTrimmedTextIntoSlotOne) {
  Location loc;
  // Values that an L1 record cannot carry, set beforehand so that the read has to reset them.
  // NextText goes back to 1, the other two to 0 and the empty text.
  loc.DayCost = 4;
  loc.NextText = 7;
  loc.Texts[2].Text = u"old";
  RecordBytes bytes;
  // The integers are AuxValue1, AuxValue2 and Number; the flags are IsStart, IsSuccess, IsFail and
  // AuxFlag. Nine D1 changes, the name and the single text follow.
  bytes.I(11)
      .I(12)
      .I(13)
      .B(1)
      .B(0)
      .B(1)
      .B(1)
      .Deltas(DeltaRecordForm::D1, 9)
      .T(u"name")
      .T(u"  text\r\n");
  Read(loc, bytes, LocationRecordForm::L1);
  EXPECT_EQ(loc.AuxValue1, 11);
  EXPECT_EQ(loc.AuxValue2, 12);
  EXPECT_EQ(loc.Number, 13);
  EXPECT_EQ(loc.IsStart, 1);
  EXPECT_EQ(loc.IsSuccess, 0);
  EXPECT_EQ(loc.IsFail, 1);
  EXPECT_EQ(loc.AuxFlag, 1);
  EXPECT_EQ(loc.Deltas[9].Amount, 109);
  EXPECT_EQ(loc.Deltas[10].Amount, 0);
  EXPECT_EQ(loc.Name.Text, u"\r\nname");
  // This text is trimmed on both sides and gets no line break in front, unlike the name.
  EXPECT_EQ(loc.Texts[1].Text, u"text");
  EXPECT_EQ(loc.Texts[2].Text, u"");
  EXPECT_EQ(loc.DayCost, 0);
  EXPECT_EQ(loc.TextByFormula, 0);
  EXPECT_EQ(loc.NextText, 1);
}

TEST_F(RecordForms, L5ReadsTextAsFallbackBeforeItsChangesAndDiscardsTheCurrentText) {
  Location loc;
  RecordBytes bytes;
  // DayCost comes first in this form, and the fifth flag, the last before the changes, is
  // TextAsFallback.
  bytes.I(3).I(11).I(12).I(13).B(0).B(1).B(0).B(0).B(1).Deltas(DeltaRecordForm::D4, 24);
  // After the ten texts come TextByFormula, NextText, the name and the current text. The last must
  // be read to use up the record, yet it is not kept.
  bytes.Texts(10, u"t").B(1).I(4).T(u"name").T(u"shown never");
  Read(loc, bytes, LocationRecordForm::L5);
  EXPECT_EQ(loc.DayCost, 3);
  EXPECT_EQ(loc.IsSuccess, 1);
  EXPECT_EQ(loc.TextAsFallback, 1);
  EXPECT_EQ(loc.Deltas[24].Amount, 124);
  EXPECT_EQ(loc.Texts[10].Text, u"\r\nt0");
  EXPECT_EQ(loc.TextByFormula, 1);
  EXPECT_EQ(loc.NextText, 4);
  EXPECT_EQ(loc.CurrentText.Text, u"");
  EXPECT_EQ(loc.TextFormula.Text, u"");
}

TEST_F(RecordForms, L6AndL7EndWithTheTextFormula) {
  for (LocationRecordForm form : {LocationRecordForm::L6, LocationRecordForm::L7}) {
    // The two forms differ only in the number of changes. Taking 24 for 48 would read the
    // remaining changes as texts.
    const int32_t changes = form == LocationRecordForm::L6 ? 24 : 48;
    Location loc;
    RecordBytes bytes;
    bytes.I(0).I(1).I(2).I(3).B(0).B(0).B(0).B(0).B(0).Deltas(DeltaRecordForm::D4, changes);
    // The empty text before the formula is the current text, which is still stored in these forms.
    bytes.Texts(10, u"t").B(1).I(1).T(u"name").T(u"").T(u"[p1]");
    Read(loc, bytes, form);
    EXPECT_EQ(loc.Deltas[changes].Amount, 100 + changes);
    EXPECT_EQ(loc.TextFormula.Text, u"\r\n[p1]");
  }
}

TEST_F(RecordForms, P1KeepsEveryDefaultItDoesNotStoreAndAnEmptyAnswer) {
  Path path;
  RecordBytes bytes;
  bytes.I(5).I(6).I(7).B(0).Deltas(DeltaRecordForm::D1, 9).T(u"").T(u"result");
  Read(path, bytes, PathRecordForm::P1);
  EXPECT_EQ(path.Number, 5);
  EXPECT_EQ(path.FromLocation, 6);
  EXPECT_EQ(path.ToLocation, 7);
  EXPECT_EQ(path.AuxFlag, 0);
  EXPECT_EQ(path.Deltas[9].Amount, 109);
  // A new Path starts with a message text as its answer, so the stored empty text has to replace
  // it.
  EXPECT_EQ(path.AnswerText.Text, u"");
  EXPECT_EQ(path.ResultText.Text, u"\r\nresult");
  EXPECT_EQ(path.AlwaysShow, 0);
  EXPECT_EQ(path.PassLimit, 1);
  EXPECT_EQ(path.Probability, 1.0);
  // This 5 is the default, not the path's Number, which happens to be 5 here as well; the P5 test
  // gives Number 3 and still expects 5.
  EXPECT_EQ(path.ShowOrder, 5);
  EXPECT_EQ(path.DayCost, 0);
  EXPECT_EQ(path.Condition.Text, u"");
}

TEST_F(RecordForms, P2AndP3AddAlwaysShowAndPassLimitBeforeTheChanges) {
  Path p2;
  RecordBytes b2;
  b2.I(1).I(2).I(3).B(1).B(1).Deltas(DeltaRecordForm::D1, 9).T(u"a").T(u"");
  Read(p2, b2, PathRecordForm::P2);
  EXPECT_EQ(p2.AlwaysShow, 1);
  EXPECT_EQ(p2.PassLimit, 1);

  Path p3;
  RecordBytes b3;
  // PassLimit is stored as 0 because the default is 1: a reader that skipped it would fail both
  // the check of PassLimit and the one that the record is used up.
  b3.I(1).I(2).I(3).B(1).B(0).I(0).Deltas(DeltaRecordForm::D1, 9).T(u"a").T(u"");
  Read(p3, b3, PathRecordForm::P3);
  EXPECT_EQ(p3.PassLimit, 0);
  EXPECT_EQ(p3.Deltas[1].Amount, 101);
}

TEST_F(RecordForms, P5ReadsTheWeightBitForBit) {
  // 0.3 has no exact binary form and 1e300 is beyond the range of float, so a detour through float
  // or through text with too few digits would change the bits. The negative weight must come
  // through without being clamped.
  for (double weight : {0.3, -2.5, 1e300}) {
    Path path;
    RecordBytes bytes;
    // The weight and DayCost stand before Number. AuxFlag, AlwaysShow and PassLimit follow the two
    // locations, then twelve D2 changes and two texts; this form has no condition.
    bytes.F(weight)
        .I(2)
        .I(3)
        .I(4)
        .I(5)
        .B(1)
        .B(0)
        .I(-3)
        .Deltas(DeltaRecordForm::D2, 12)
        .T(u"a")
        .T(u"");
    Read(path, bytes, PathRecordForm::P5);
    EXPECT_EQ(std::memcmp(&path.Probability, &weight, sizeof weight), 0);
    EXPECT_EQ(path.DayCost, 2);
    EXPECT_EQ(path.Number, 3);
    EXPECT_EQ(path.FromLocation, 4);
    EXPECT_EQ(path.ToLocation, 5);
    EXPECT_EQ(path.PassLimit, -3);
    EXPECT_EQ(path.ShowOrder, 5);
  }
}

TEST_F(RecordForms, P7ReadsFortyEightChangesAndP8ReadsShowOrderBeforeTwentyFour) {
  Path p7;
  RecordBytes b7;
  b7.F(1)
      .I(0)
      .I(0)
      .I(0)
      .I(0)
      .B(1)
      .B(0)
      .I(1)
      .Deltas(DeltaRecordForm::D4, 48)
      .T(u"[p1]>0")
      .T(u"a")
      .T(u"");
  Read(p7, b7, PathRecordForm::P7);
  EXPECT_EQ(p7.Deltas[48].Amount, 148);
  EXPECT_EQ(p7.Condition.Text, u"\r\n[p1]>0");
  // P7 does not store ShowOrder, so the default 5 remains.
  EXPECT_EQ(p7.ShowOrder, 5);

  Path p8;
  RecordBytes b8;
  // The two integers after the flags are PassLimit 1 and ShowOrder 2; being different, they show
  // if they are swapped.
  b8.F(1)
      .I(0)
      .I(0)
      .I(0)
      .I(0)
      .B(1)
      .B(0)
      .I(1)
      .I(2)
      .Deltas(DeltaRecordForm::D4, 24)
      .T(u"")
      .T(u"a")
      .T(u"");
  Read(p8, b8, PathRecordForm::P8);
  EXPECT_EQ(p8.ShowOrder, 2);
  EXPECT_EQ(p8.Deltas[24].Amount, 124);
  EXPECT_EQ(p8.Deltas[25].Amount, 0);
}

// The 20 bytes with which the parameter records here begin: Min, Max, StartValue and CriticalKind
// as integers, then four flags, of which only ShowAtZero is 0.
RecordBytes& ParameterHead(RecordBytes& B) {
  return B.I(-5).I(50).I(7).I(2).B(1).B(0).B(1).B(1);
}

TEST_F(RecordForms, R1MakesOneViewStringOverTheBoundsAndAOneValueStartRange) {
  Parameter p(4);
  RecordBytes bytes;
  // R1 has no count of view strings, just one view text between the name and the critical text.
  // The reader makes it the single band over -5..50, trimmed, and turns StartValue 7 into the
  // range [7].
  ParameterHead(bytes).T(u"name").T(u" value: <> ").T(u"crit");
  Read(p, bytes, ParameterRecordForm::R1);
  EXPECT_EQ(p.Min, -5);
  EXPECT_EQ(p.Max, 50);
  EXPECT_EQ(p.StartValue, 7);
  EXPECT_EQ(p.CriticalKind, 2);
  EXPECT_EQ(p.Hidden, 1);
  EXPECT_EQ(p.ShowAtZero, 0);
  EXPECT_EQ(p.CriticalAtMin, 1);
  EXPECT_EQ(p.Active, 1);
  EXPECT_EQ(p.ViewStringCount, 1);
  EXPECT_EQ(p.ViewStrings[1].From, -5);
  EXPECT_EQ(p.ViewStrings[1].To, 50);
  EXPECT_EQ(p.ViewStrings[1].Text.Text, u"value: <>");
  EXPECT_EQ(p.StartRange.ToText(), "[7]");
}

TEST_F(RecordForms, R2WithNoViewStringsLeavesNoneInUse) {
  Parameter p(1);
  RecordBytes bytes;
  // The integer after the head is the number of view strings. A stored 0 stands and no band is
  // made up, so even 7, well within -5..50, gets the out-of-range text.
  ParameterHead(bytes).I(0).T(u"name").T(u"crit");
  Read(p, bytes, ParameterRecordForm::R2);
  EXPECT_EQ(p.ViewStringCount, 0);
  EXPECT_EQ(p.ViewStringOf(7), u"Can not GetVFString - Out of range");
}

TEST_F(RecordForms, R3ReadsAuxFlagAfterTheCountAndR4TurnsItsListIntoTheStartRange) {
  Parameter p3(1);
  RecordBytes b3;
  // One view string and AuxFlag 9, then the name, the band 0..3 with its text, and the critical
  // text.
  ParameterHead(b3).I(1).B(9).T(u"name").I(0).I(3).T(u"low").T(u"crit");
  Read(p3, b3, ParameterRecordForm::R3);
  EXPECT_EQ(p3.AuxFlag, 9);
  EXPECT_EQ(p3.ViewStrings[1].To, 3);
  EXPECT_EQ(p3.ViewStringOf(2), u"low");

  Parameter p4(1);
  RecordBytes b4;
  // The list at the end holds the start values 3 and 5. It becomes the range [3;5], and StartList
  // is left empty so that the values are held in one place only.
  ParameterHead(b4).I(0).B(0).T(u"name").T(u"crit").List(1, {3, 5});
  Read(p4, b4, ParameterRecordForm::R4);
  EXPECT_EQ(p4.StartRange.ToText(), "[3;5]");
  EXPECT_EQ(p4.StartList.Count, 0);
}

TEST_F(RecordForms, R5ReadsTheStartRangeAsRangeText) {
  Parameter p(1);
  RecordBytes bytes;
  ParameterHead(bytes).I(0).B(0).T(u"name").T(u"crit").T(u"[1h5;7]");
  Read(p, bytes, ParameterRecordForm::R5);
  EXPECT_EQ(p.StartRange.ToText(), "[1h5;7]");
}

TEST(QuestLayout, HeaderOfTheNewestVersionIs57BytesAfterTheSignature) {
  QuestBuilder b;
  Quest& g = b.Game();
  // Each integer repeats one byte, so an offset check works on any of its four bytes and does not
  // depend on byte order.
  g.SelectorACode = 0x01010101;
  g.SelectorASet = 0xA1;
  g.HeaderFlag = 0xA2;
  g.HeaderValue6 = 0x06060606;
  g.HeaderValue8 = 0x08080808;
  g.Parameters[1].Min = 0x7E7E7E7E;
  const std::vector<uint8_t> bytes = b.Bytes(1111111123);
  // Min of parameter 1 takes bytes 57 to 60, so this also keeps the indexing below within the
  // file.
  ASSERT_GT(bytes.size(), 61u);
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 4),
            (std::vector<uint8_t>{0xD3, 0x35, 0x3A, 0x42}));
  EXPECT_EQ(bytes[4], 0x01);
  EXPECT_EQ(bytes[8], 0xA1);
  EXPECT_EQ(bytes[9], 0xA2);
  EXPECT_EQ(bytes[45], 0x06);
  EXPECT_EQ(bytes[53], 0x08);
  // HeaderValue8 fills bytes 53 to 56, so parameter 1 begins at byte 57, counted from the start of
  // the file with the four signature bytes included.
  EXPECT_EQ(bytes[57], 0x7E);
}

TEST(QuestLayout, HeaderWithoutSignatureIs40Bytes) {
  QuestBuilder b;
  Quest& g = b.Game();
  g.SelectorACode = 0x01010101;
  g.SelectorBCode = 0x02020202;
  g.HeaderValue6 = 0x06060606;
  g.Parameters[1].Min = 0x7E7E7E7E;
  const std::vector<uint8_t> bytes = b.Bytes(1111111111);
  EXPECT_EQ(bytes[0], 0x01);
  // Without a signature the file opens with SelectorACode, and SelectorBCode follows directly,
  // with no set or flag byte in between. HeaderValue6 fills bytes 36 to 39, which puts parameter 1
  // at byte 40.
  EXPECT_EQ(bytes[4], 0x02);
  EXPECT_EQ(bytes[36], 0x06);
  EXPECT_EQ(bytes[40], 0x7E);
}

TEST(QuestLayout, StoredRangeIsOneChunkOfRangeText) {
  QuestBuilder b;
  b.ActivateParameter(1, 0, 10, 1).StartRange.ParseText("[1h5;7]");
  const std::vector<uint8_t> bytes = b.Bytes(1111111123);
  // Chunk count 1, unit count 7, then the seven characters of [1h5;7] as two bytes each: 4 + 4 +
  // 14 = 22 bytes.
  const std::vector<uint8_t> stored = {0x01, 0x00, 0x00, 0x00, 0x07, 0x00, 0x00, 0x00,
                                       0x5B, 0x00, 0x31, 0x00, 0x68, 0x00, 0x35, 0x00,
                                       0x3B, 0x00, 0x37, 0x00, 0x5D, 0x00};
  // The range stands after texts of varying length, so its bytes are searched for rather than
  // expected at a fixed offset.
  EXPECT_NE(std::search(bytes.begin(), bytes.end(), stored.begin(), stored.end()), bytes.end());
}

} // namespace
