// The quest model's own rules: defaults, version recognition, copies, the
// look-up of locations, the choice of a location's text and view strings.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "QuestBuilder.h"
#include "formula/SharedRandom.h"
#include "support/CodePage.h"
#include "support/Exception.h"

namespace {

// Exercises the quest model mostly through whole-file round trips: a QuestBuilder sets up a quest,
// Bytes stores it in the form of a chosen version, and a QuestReader hands those bytes to
// LoadFromReader, often on a second builder's quest that already holds records. Other tests call
// the look-ups, the copy and the selector functions directly. The fixture's constructor loads the
// message texts before a test body runs, because the defaults of quests, paths and locations are
// compared with entries of MessageTexts.
class QuestModel : public ::testing::Test {
protected:
  // In the constructor, so that fixtures holding model objects as members find the texts.
  QuestModel() { EnsureMessageTexts(); }
};

TEST_F(QuestModel, ClearGivesTheDocumentedDefaults) {
  QuestBuilder b;
  Quest& g = b.Game();
  EXPECT_EQ(g.FileVersion, 1111111123);
  // 31 is the union of the bits 1, 2, 4, 8 and 16 that SelectorSetAB gives for codes 0 to 4. The
  // sets B, C and D below (64, 7, 31) are instead the ones derived from code -1, which is the
  // default SelectorBCode.
  EXPECT_EQ(g.SelectorASet, 31);
  EXPECT_EQ(g.SelectorBSet, 64);
  EXPECT_EQ(g.SelectorCSet, 7);
  EXPECT_EQ(g.SelectorDSet, 31);
  EXPECT_EQ(g.SelectorBCode, -1);
  EXPECT_EQ(g.HeaderValue4, 10);
  EXPECT_EQ(g.HeaderValue5, 8);
  EXPECT_EQ(g.HeaderValue8, 50);
  EXPECT_EQ(g.Date.Text, MessageTexts->ValueOf(u"RDate"));
  EXPECT_EQ(g.FromPlanet.Text, MessageTexts->ValueOf(u"RFromPLanet"));
  EXPECT_EQ(g.QuestDescription.Text, MessageTexts->ValueOf(u"GameContentQuestDecription"));
  // Default names carry the slot's own number, so a slot in the middle shows that each text is
  // built from the index and not copied from slot 1.
  const Parameter& p = g.Parameters[17];
  EXPECT_EQ(p.Name.Text, u"Параметр номер 17");
  EXPECT_EQ(p.ViewText.Text, u"Параметр номер 17: <>");
  EXPECT_EQ(p.CriticalMessage.Text, u"Сообщение достижения критического значения параметром 17");
  EXPECT_EQ(p.Active, 0);
  EXPECT_EQ(p.ViewStringOf(1), u"Параметр номер 17: <>");

  Path path;
  EXPECT_EQ(path.AnswerText.Text, MessageTexts->ValueOf(u"PathClassStartPathMessage"));
  EXPECT_EQ(path.AuxFlag, 1);
  EXPECT_EQ(path.Deltas[48].GateMax, 1);
  Location loc;
  EXPECT_EQ(loc.Name.Text, MessageTexts->ValueOf(u"LocationClassNewLocationName"));
  EXPECT_EQ(loc.AuxValue1, 100);
}

TEST_F(QuestModel, SelectorSetsDerivedFromCodes) {
  struct Row {
    int32_t Code;
    uint8_t AB, C, D;
  };
  // Codes 0 to 4 give the single bit 1 << code, so 3 gives 8; set C knows only codes 0 to 2 and
  // gives 0 for 3 and 4. Code -1 has its own value in each set, and the codes outside -1 to 4
  // tried here give the empty set.
  for (const Row& r :
       {Row{0, 1, 1, 1}, Row{1, 2, 2, 2}, Row{2, 4, 4, 4}, Row{3, 8, 0, 8}, Row{4, 16, 0, 16},
        Row{-1, 64, 7, 31}, Row{5, 0, 0, 0}, Row{-2, 0, 0, 0}, Row{1111111111, 0, 0, 0}}) {
    EXPECT_EQ(SelectorSetAB(r.Code), r.AB) << r.Code;
    EXPECT_EQ(SelectorSetC(r.Code), r.C) << r.Code;
    EXPECT_EQ(SelectorSetD(r.Code), r.D) << r.Code;
  }
}

TEST_F(QuestModel, FirstIntegerUpToTheOldestVersionIsTheFirstSelectorCode) {
  for (int32_t first : {1111111111, 0, -1, 2, -5}) {
    QuestBuilder b;
    b.Game().SelectorACode = first;
    const std::unique_ptr<Quest> g = b.Reload(1111111111);
    // The oldest form has no signature, so the integer that decides the version is itself data and
    // must not be lost. Even 1111111111 is kept as a code, with the empty set 0.
    EXPECT_EQ(g->SelectorACode, first);
    EXPECT_EQ(g->SelectorASet, SelectorSetAB(first));
    // After a load SourceVersion tells which form was read, while FileVersion is already the
    // newest.
    EXPECT_EQ(g->SourceVersion, 1111111111);
    EXPECT_EQ(g->FileVersion, 1111111123);
  }
}

TEST_F(QuestModel, LaterSignaturesReadAsTheNewestVersion) {
  QuestBuilder b;
  b.Start(7, u"here");
  b.Game().HeaderValue8 = 77;
  const std::vector<uint8_t> bytes = b.Bytes(1111111200);
  // The signature is stored lowest byte first: 1111111200 is 0x423A3620, so the file begins 20 36
  // 3A 42.
  EXPECT_EQ(bytes[0] | bytes[1] << 8 | bytes[2] << 16 | bytes[3] << 24, 1111111200);
  QuestBuilder target;
  QuestReader reader("later.qm", bytes);
  target.Game().LoadFromReader(reader);
  EXPECT_EQ(target.Game().FileVersion, 1111111123);
  EXPECT_EQ(target.Game().SourceVersion, 1111111123);
  // 77 differs from the default 50, so it can only have come from the file.
  EXPECT_EQ(target.Game().HeaderValue8, 77);
  EXPECT_EQ(target.Game().Locations[1]->Number, 7);
}

TEST_F(QuestModel, ALoadReusesTheObjectsOfEarlierLoads) {
  QuestBuilder big;
  for (int32_t n = 1; n <= 10; ++n) {
    big.AddLocation(n);
  }
  QuestBuilder small;
  for (int32_t n = 21; n <= 23; ++n) {
    small.AddLocation(n);
  }
  QuestBuilder target;
  Quest& g = target.Game();
  QuestReader first("big.qm", big.Bytes());
  g.LoadFromReader(first);
  // The addresses serve only to compare identity: the second load must fill the same objects, not
  // replace them.
  const Location* third = g.Locations[3].get();
  const Location* fourth = g.Locations[4].get();
  QuestReader second("small.qm", small.Bytes());
  g.LoadFromReader(second);
  EXPECT_EQ(g.LocationCount, 3);
  EXPECT_EQ(g.Locations[3].get(), third);
  EXPECT_EQ(g.Locations[3]->Number, 23);
  // Above the new count the old objects stay in their slots (cleared by the
  // load's Clear), unread.
  EXPECT_EQ(g.Locations[4].get(), fourth);
  EXPECT_EQ(g.Locations[4]->Number, 0);
  EXPECT_EQ(g.Locations[10]->Number, 0);
}

// A load that fails part way leaves no record of the quest before it: the
// slots it read hold the new records, every other old slot is cleared.
TEST_F(QuestModel, AFailedLoadClearsTheSlotsItDidNotReach) {
  QuestBuilder big;
  for (int32_t n = 1; n <= 10; ++n) {
    big.AddLocation(n, u"old");
    big.AddPath(n, n, u"old answer");
  }
  QuestBuilder small;
  for (int32_t n = 21; n <= 23; ++n) {
    small.AddLocation(n, u"new");
  }
  small.AddPath(21, 22, u"go");
  small.AddPath(22, 23, u"go");
  const std::vector<uint8_t> whole = small.Bytes();
  QuestBuilder target;
  Quest& g = target.Game();
  // Cuts inside the header, the locations and the paths.
  for (const size_t size : {size_t{40}, whole.size() / 2, whole.size() - 3}) {
    // Each round loads the big quest again, since the failed load of the round before has already
    // wiped its records.
    QuestReader first("big.qm", big.Bytes());
    g.LoadFromReader(first);
    QuestReader cut("cut.qm", std::vector<uint8_t>(whole.begin(), whole.begin() + size));
    EXPECT_THROW(g.LoadFromReader(cut), EInOutError) << size;
    // How many of the first three locations and two paths hold new records depends on the cut, so
    // for them only the old texts are ruled out. Higher slots cannot be filled by the small quest
    // at any cut and must be cleared.
    for (int32_t i = 1; i <= 10; ++i) {
      EXPECT_NE(TrimText(g.Locations[i]->Texts[1].Text), u"old") << size << " location " << i;
      EXPECT_NE(TrimText(g.Paths[i]->AnswerText.Text), u"old answer") << size << " path " << i;
      if (i > 3) {
        EXPECT_EQ(g.Locations[i]->Number, 0) << size << " location " << i;
      }
      if (i > 2) {
        EXPECT_EQ(g.Paths[i]->FromLocation, 0) << size << " path " << i;
      }
    }
  }
}

// A miss is 0; the player shows its message (see GameTurnsTest).
TEST_F(QuestModel, FindLocationIndexTakesTheHighestMatch) {
  QuestBuilder b;
  b.AddLocation(5);
  b.AddLocation(6);
  b.AddLocation(5);
  // Number 5 sits in slots 1 and 3, and the higher one wins. Slots count from 1, which leaves 0
  // free to mean no match.
  EXPECT_EQ(b.Game().FindLocationIndex(5), 3);
  EXPECT_EQ(b.Game().FindLocationIndex(6), 2);
  EXPECT_EQ(b.Game().FindLocationIndex(9), 0);
}

TEST_F(QuestModel, IsPathTextEmptyTrims) {
  QuestBuilder b;
  b.AddPath(1, 2, u" \r\n\t");
  b.AddPath(1, 2, u" go ");
  EXPECT_TRUE(b.Game().IsPathTextEmpty(1));
  EXPECT_FALSE(b.Game().IsPathTextEmpty(2));
}

TEST_F(QuestModel, CopiesAreDeepAndFollowTheirTrimmingRules) {
  QuestBuilder b;
  Parameter& p = b.ActivateParameter(2, 0, 9, 3);
  // Every text gets a leading line break so that the copy shows its rule for each field: the name
  // and the formula lose it, while the view text, location text and answer keep it.
  p.Name.Text = u"\r\n name ";
  p.ViewText.Text = u"\r\n view ";
  p.StartRange.ParseText("[1h4]");
  Location& loc = b.Start(1, u"\r\ntext ");
  // Set only to show that CopyFrom leaves it behind: the copy's CurrentText is empty.
  loc.CurrentText.Text = u"shown";
  loc.Deltas[2].Formula.Text = u"\r\n[p2]+1 ";
  loc.Deltas[2].ValueGate.Add(3);
  b.AddPath(1, 1, u"\r\nagain");

  QuestBuilder copy;
  Quest& c = copy.Game();
  c.CopyFrom(b.Game());
  // Changing the source after the copy would show through if the two quests shared a location or a
  // range.
  b.Game().Locations[1]->Texts[1].Text = u"changed";
  b.Game().Parameters[2].StartRange.Clear();

  EXPECT_EQ(c.Parameters[2].Name.Text, u"name");
  EXPECT_EQ(c.Parameters[2].ViewText.Text, u"\r\n view ");
  EXPECT_EQ(c.Parameters[2].StartRange.ToText(), "[1h4]");
  EXPECT_EQ(c.Locations[1]->Texts[1].Text, u"\r\ntext ");
  EXPECT_EQ(c.Locations[1]->CurrentText.Text, u"");
  EXPECT_EQ(c.Locations[1]->Deltas[2].Formula.Text, u"[p2]+1");
  EXPECT_EQ(c.Locations[1]->Deltas[2].ValueGate.Values[1], 3);
  EXPECT_EQ(c.Paths[1]->AnswerText.Text, u"\r\nagain");
}

TEST_F(QuestModel, ViewStringOfTakesTheHighestMatchingBand) {
  Parameter p(1);
  p.ViewStringCount = 2;
  p.ViewStrings[1].From = 0;
  p.ViewStrings[1].To = 10;
  p.ViewStrings[1].Text.Text = u"\r\nlow";
  p.ViewStrings[2].From = 5;
  p.ViewStrings[2].To = 20;
  p.ViewStrings[2].Text.Text = u"high";
  // 7 lies in both bands, 0..10 and 5..20, and slot 2 wins. 3 lies only in slot 1, whose leading
  // line break is dropped from the result.
  EXPECT_EQ(p.ViewStringOf(7), u"high");
  EXPECT_EQ(p.ViewStringOf(3), u"low");
  EXPECT_EQ(p.ViewStringOf(21), u"Can not GetVFString - Out of range");
  // The bands keep their bounds and texts, but those above the count are not looked at.
  p.ViewStringCount = 0;
  EXPECT_EQ(p.ViewStringOf(7), u"Can not GetVFString - Out of range");
}

} // namespace
