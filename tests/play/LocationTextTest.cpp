// Which of a location's ten texts is shown: in turn, skipping empty slots,
// or by the location's formula, with random slots when the formula gives no
// text.
#include <gtest/gtest.h>

#include <string>

#include "play/PlayHarness.h"

namespace {

class LocationText : public ::testing::Test {
protected:
  void SetTexts(std::initializer_list<std::pair<int, const char16_t*>> Texts) {
    for (const auto& [slot, text] : Texts) {
      Loc.Texts[slot].Text = text;
    }
  }
  // The rule as an arrival runs it, on the quest as it stands at the first
  // call (the formula is prepared when the quest loads).
  std::u16string Choose() {
    if (!Loaded) {
      H.Load(Q);
      H.Game().NextText.assign(1, 1);
      H.Game().CurrentText.assign(1, u"");
      Loaded = true;
    }
    H.Rules().ChooseText(1);
    return std::u16string(H.Form->Game().CurrentText[0]);
  }
  int32_t NextText() const { return H.Form->Game().NextText[0]; }
  RandomGenerator& Random() { return H.Game().Random; }

  QuestBuilder Q;
  Location& Loc = Q.Start(1);
  PlayHarness H;
  bool Loaded = false;
};

} // namespace

TEST_F(LocationText, InTurnCyclesThroughTheTextsThatAreNotEmpty) {
  SetTexts({{1, u"\r\none"}, {3, u"three"}, {5, u" \r\n "}});
  Random().Seed(1);
  EXPECT_EQ(Choose(), u"one");
  EXPECT_EQ(NextText(), 2);
  EXPECT_EQ(Choose(), u"three");
  EXPECT_EQ(NextText(), 4);
  EXPECT_EQ(Choose(), u"one");
  EXPECT_EQ(NextText(), 2);
  EXPECT_EQ(Random().GetState(), 1u);
}

TEST_F(LocationText, InTurnWithOnlyTheLastText) {
  SetTexts({{10, u"ten"}});
  EXPECT_EQ(Choose(), u"ten");
  EXPECT_EQ(NextText(), 1);
  EXPECT_EQ(Choose(), u"ten");
  EXPECT_EQ(NextText(), 1);
}

TEST_F(LocationText, InTurnWithNoTextEndsOneSlotOn) {
  Choose();
  H.Game().CurrentText[0] = u"stale";
  H.Game().NextText[0] = 1;
  EXPECT_EQ(Choose(), u"");
  EXPECT_EQ(NextText(), 2);
}

TEST_F(LocationText, ByFormulaTakesTheSlotTheFormulaGives) {
  SetTexts({{4, u"\r\nfour "}, {2, u"two"}});
  Loc.TextByFormula = 1;
  Loc.TextFormula.Text = u"\r\n[p1]+1";
  Q.ActivateParameter(1, 0, 10, 3);
  Choose();
  H.Game().ParValues[1] = 3;
  Random().Seed(9);
  EXPECT_EQ(Choose(), u"four");
  EXPECT_EQ(Random().GetState(), 9u);
}

TEST(LocationTextByFormula, FallsBackToARandomText) {
  for (const char16_t* formula : {u"0", u"11", u"-3", u"5", u"", u"(1"}) {
    QuestBuilder q;
    Location& loc = q.Start(1);
    loc.Texts[7].Text = u"seven";
    loc.TextByFormula = 1;
    loc.TextFormula.Text = formula;
    PlayHarness h;
    h.Load(q);
    h.Game().NextText.assign(1, 1);
    h.Game().CurrentText.assign(1, u"");
    h.Game().Random.Seed(3);
    h.Rules().ChooseText(1);
    EXPECT_EQ(h.Form->Game().CurrentText[0], u"seven") << "formula " << WideToAnsi(formula);
    EXPECT_NE(h.Form->Game().Random.GetState(), 3u);
  }
}

TEST_F(LocationText, RandomFallbackShowsTheSlotOfTheFirstDrawThatHitsAText) {
  // Slot k holds "k" for even k only, so each draw's slot is visible.
  for (int k = 2; k <= 10; k += 2) {
    Loc.Texts[k].Text = AnsiToWide(std::to_string(k));
  }
  Loc.TextByFormula = 1;
  Loc.TextFormula.Text = u"0";
  for (uint32_t seed : {1u, 2u, 77u}) {
    Choose();
    Random().Seed(seed);
    RandomGenerator expected;
    expected.Seed(seed);
    int64_t slot = 0;
    do {
      slot = expected.Random(10) + 1;
    } while (slot % 2 != 0);
    EXPECT_EQ(Choose(), AnsiToWide(std::to_string(slot))) << "seed " << seed;
    EXPECT_EQ(Random().GetState(), expected.GetState());
  }
}

TEST_F(LocationText, RandomFallbackGivesUpAfterTwentyOneDraws) {
  Loc.TextByFormula = 1;
  Choose();
  Random().Seed(5);
  RandomGenerator expected;
  expected.Seed(5);
  for (int i = 0; i < 21; ++i) {
    expected.Random(10);
  }
  EXPECT_EQ(Choose(), u"");
  EXPECT_EQ(Random().GetState(), expected.GetState());
}
