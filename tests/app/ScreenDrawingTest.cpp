// The answer labels: layout in even slots, the limit of eight, highlight
// and clicks.
#include <gtest/gtest.h>

#include "play/PlayHarness.h"

namespace {

// Each test gets a window with a started one-room game. The tests then clear that game's answers
// and add their own through Rules(), so the labels can be checked without building a quest for
// each layout.
class ScreenDrawing : public ::testing::Test {
protected:
  void SetUp() override {
    QuestBuilder q;
    q.Start(1, u"Старт");
    h.Load(q);
    h.Start();
  }
  // Labels are numbered from 1, like the answers.
  Label* AnswerLabel(int k) { return h.Form->Controls().AnswerLabels[k]; }
  PlayHarness h;
};

} // namespace

TEST_F(ScreenDrawing, AnswersShareTheBoxInEvenSlots) {
  h.Rules().ClearAnswers();
  h.Rules().AddAnswer(0, u"Один", true);
  const int height = AnswerLabel(1)->Bounds().Height;
  // A single answer has the whole 214 pixels, starting 9 from the top of the box, and is centred
  // in them. A label 14 high would sit at 9 + 100 = 109.
  EXPECT_EQ(AnswerLabel(1)->Bounds().Top, 9 + (214 - height) / 2);
  EXPECT_EQ(AnswerLabel(1)->Bounds().Width, 707);
  h.Rules().AddAnswer(0, u"Два", true);
  h.Rules().AddAnswer(0, u"Три", true);
  for (int k = 1; k <= 3; ++k) {
    // Three answers get 214 / 3 = 71 pixels each, rounded down, so the slots start at 9, 80 and
    // 151.
    EXPECT_EQ(AnswerLabel(k)->Bounds().Top,
              71 * (k - 1) + 9 + (71 - AnswerLabel(k)->Bounds().Height) / 2);
    EXPECT_TRUE(AnswerLabel(k)->Visible());
  }
  EXPECT_FALSE(AnswerLabel(4)->Visible());
  EXPECT_EQ(AnswerLabel(2)->Caption(), "- Два");
}

TEST_F(ScreenDrawing, LabelTallerThanItsSlotMovesUp) {
  h.Rules().ClearAnswers();
  // Long enough to wrap over many lines, which makes the label higher than its slot.
  const std::u16string longText(2000, u'ж');
  for (int k = 1; k <= 8; ++k) {
    h.Rules().AddAnswer(0, k == 8 ? longText : u"x", true);
  }
  const Rect last = AnswerLabel(8)->Bounds();
  EXPECT_GT(last.Height, 26);
  // Eight slots are 26 high and the last starts at 191. The centring term turns negative for a
  // tall label: a height of 126 gives 191 - 50 = 141.
  EXPECT_EQ(last.Top, 26 * 7 + 9 + (26 - last.Height) / 2);
}

TEST_F(ScreenDrawing, NinthAnswerChangesNothing) {
  h.Rules().ClearAnswers();
  for (int k = 1; k <= 8; ++k) {
    h.Rules().AddAnswer(k, u"a", true);
  }
  const Rect before = AnswerLabel(8)->Bounds();
  h.Rules().AddAnswer(9, u"лишний", true);
  EXPECT_EQ(h.Form->Game().AnswerCount, 8);
  // Path numbers equal label numbers here, so a 9 would reveal that the extra answer had
  // overwritten the eighth.
  EXPECT_EQ(h.Form->Game().AnswerPath[8], 8);
  EXPECT_EQ(AnswerLabel(8)->Bounds(), before);
  EXPECT_EQ(AnswerLabel(8)->Caption(), "- a");
}

TEST_F(ScreenDrawing, MouseMovesHighlightOnlyTheLastLabel) {
  h.Rules().ClearAnswers();
  for (int k = 1; k <= 3; ++k) {
    h.Rules().AddAnswer(0, u"a", true);
  }
  h.Platform.MouseMove(AnswerLabel(2));
  // No event says the mouse left label 2, so highlighting label 3 must itself restore the other
  // one.
  h.Platform.MouseMove(AnswerLabel(3));
  for (int k = 1; k <= 3; ++k) {
    const TextFont font = AnswerLabel(k)->Font();
    EXPECT_EQ(font.Color, k == 3 ? NavyColor : BlackColor) << k;
    EXPECT_EQ(font.Underline, k == 3) << k;
  }
  EXPECT_EQ(h.Form->Game().HighlightedAnswer, 3);
}

TEST_F(ScreenDrawing, DisabledAnswerIgnoresTheMouse) {
  h.Rules().ClearAnswers();
  h.Rules().AddAnswer(0, u"a", true);
  h.Rules().AddAnswer(0, u"b", false);
  h.Game().SelectedAnswer = 1;
  // Setting SelectedAnswer alone does not move the highlight; this call brings it into line.
  h.Rules().UpdateHighlight();
  EXPECT_FALSE(h.Platform.MouseMove(AnswerLabel(2)));
  EXPECT_FALSE(h.Platform.Click(AnswerLabel(2)));
  EXPECT_EQ(h.Form->Game().HighlightedAnswer, 1);
}

TEST_F(ScreenDrawing, ClearingHidesAndEnablesEveryLabelAndTheHighlightGoesWithTheAnswers) {
  h.Rules().ClearAnswers();
  h.Rules().AddAnswer(0, u"a", false);
  h.Rules().AddAnswer(0, u"b", true);
  h.Game().SelectedAnswer = 1;
  // Answer 1 is selected but closed, so the highlight goes to answer 2.
  h.Rules().UpdateHighlight();
  EXPECT_FALSE(AnswerLabel(1)->Enabled());
  EXPECT_EQ(h.Form->Game().HighlightedAnswer, 2) << "never on an answer that cannot be taken";
  h.Rules().ClearAnswers();
  EXPECT_FALSE(AnswerLabel(1)->Visible());
  // Labels are reused, so one left disabled would block an open answer added later.
  EXPECT_TRUE(AnswerLabel(1)->Enabled());
  // -1 means that no answer is selected.
  EXPECT_EQ(h.Form->Game().SelectedAnswer, -1);
  EXPECT_EQ(AnswerLabel(2)->Font().Color, BlackColor);
}
