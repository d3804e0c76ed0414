// Keyboard play: every key does what the mouse does on the same window.
#include <gtest/gtest.h>

#include "app/CrossroadsQuest.h"
#include "app/Keyboard.h"
#include "play/PlayHarness.h"

namespace {

class Keyboard : public ::testing::Test {
protected:
  Keyboard() : Keys(*h.Form) {}
  void StartCrossroads() {
    h.Load(CrossroadsQuest(), "keys.qm");
    h.Start();
  }
  bool Press(TKey key) { return h.Platform.PressKey(key); }
  bool Navy(int k) const { return h.Form->AnswerLabels[k]->Font().Color == clNavy; }

  TPlayHarness h;
  TKeyboard Keys;
};

} // namespace

TEST_F(Keyboard, DigitsTakeTheAnswersTheMouseCouldClick) {
  struct Case {
    TKey Key;
    const char* Text; // the story after the key
  };
  const Case cases[] = {
      {TKey::Digit2, "Перекрёсток."},   // closed: greyed, no click
      {TKey::Digit4, "Перекрёсток."},   // no fourth answer
      {TKey::Digit8, "Перекрёсток."},   // no eighth answer
      {TKey::Digit3, "Правая дорога."}, // like a click on the third label
  };
  StartCrossroads();
  for (const Case& c : cases) {
    Press(c.Key);
    EXPECT_EQ(h.TextUtf8(), c.Text) << static_cast<int>(c.Key);
  }
  Press(TKey::Digit1);
  EXPECT_EQ(h.TextUtf8(), "Перекрёсток.");
}

TEST_F(Keyboard, UpAndDownMoveTheHighlightOverOpenAnswersAndWrap) {
  StartCrossroads();
  ASSERT_TRUE(Navy(1));
  const struct {
    TKey Key;
    int Highlighted;
  } moves[] = {{TKey::Down, 3}, {TKey::Down, 1}, {TKey::Up, 3}, {TKey::Up, 1}};
  for (const auto& move : moves) {
    Press(move.Key);
    EXPECT_EQ(h.Form->SelectedAnswer, move.Highlighted);
    EXPECT_TRUE(Navy(move.Highlighted));
    EXPECT_FALSE(Navy(2)); // the closed answer is never highlighted
  }
}

TEST_F(Keyboard, EnterAndSpaceTakeTheHighlightedAnswer) {
  StartCrossroads();
  Press(TKey::Up);
  Press(TKey::Enter);
  EXPECT_EQ(h.TextUtf8(), "Правая дорога.");
  Press(TKey::Space); // the only answer, highlighted as the first
  EXPECT_EQ(h.TextUtf8(), "Перекрёсток.");
}

TEST_F(Keyboard, EnterTakesTheContinueAnswer) {
  StartCrossroads();
  h.AutoContinue = false;
  bool waited = false;
  h.WaitActions.push_back([this, &waited] {
    waited = h.Form->WaitingForContinue();
    Press(TKey::Enter);
  });
  Press(TKey::Digit1);
  EXPECT_TRUE(waited);
  EXPECT_FALSE(h.Form->WaitingForContinue());
  EXPECT_FALSE(h.Platform.Window().Closed());
  EXPECT_EQ(h.TextUtf8(), "Левая дорога.");
}

TEST_F(Keyboard, ControlOLoadsAndControlNStartsOnlyOnceLoaded) {
  Press(TKey::CtrlN); // no quest: the start button is hidden
  EXPECT_TRUE(h.Platform.InputQueries.empty());
  h.Platform.OpenDialogAnswer = CrossroadsQuest().Save("keys-load.qm");
  Press(TKey::CtrlO);
  EXPECT_EQ(h.TextUtf8(), "Квест загружен. Можно начинать играть.");
  Press(TKey::CtrlN);
  EXPECT_EQ(h.Platform.InputQueries.size(), 1u);
  EXPECT_EQ(h.TextUtf8(), "Перекрёсток.");
}

TEST_F(Keyboard, KeysAreIgnoredOnceTheWindowIsClosed) {
  StartCrossroads();
  h.Platform.CloseByUser();
  EXPECT_FALSE(Press(TKey::Digit1));
  EXPECT_EQ(h.TextUtf8(), "Перекрёсток.");
}

TEST_F(Keyboard, BackspaceStepsBackLikeTheBackButton) {
  StartCrossroads();
  Press(TKey::Backspace); // nothing to undo yet
  EXPECT_EQ(h.TextUtf8(), "Перекрёсток.");
  Press(TKey::Digit3);
  ASSERT_EQ(h.TextUtf8(), "Правая дорога.");
  Press(TKey::Backspace);
  EXPECT_EQ(h.TextUtf8(), "Перекрёсток.");
  EXPECT_EQ(h.Answers(), (std::vector<std::string>{"- Налево", "- Прямо", "- Направо"}));
  EXPECT_TRUE(Navy(1));
}

TEST_F(Keyboard, BackspaceDuringAWaitReturnsToTheScreenBeforeTheAnswer) {
  StartCrossroads();
  h.AutoContinue = false;
  h.WaitActions.push_back([this] { Press(TKey::Backspace); });
  Press(TKey::Digit1);
  EXPECT_FALSE(h.Form->WaitingForContinue());
  EXPECT_EQ(h.TextUtf8(), "Перекрёсток.");
  EXPECT_EQ(h.Form->AnswerCount, 3);
}

TEST_F(Keyboard, TheAnswerEnterTakesIsAlwaysTheHighlightedOne) {
  // The third answer leads on through "Далее" to the end, whose closing
  // answer comes last: each lone answer arrives on label 1 while the
  // highlight stood elsewhere.
  TQuestBuilder q;
  q.Start(1, u"Развилка.");
  q.Location(2, u"Тупик.");
  q.Success(3, u"Дом.");
  q.Path(1, 2, u"Первая");
  q.Path(1, 2, u"Вторая");
  q.Path(1, 3, u"Третья", u"Долгая дорога.");
  h.Load(q, "enter.qm");
  h.Start();
  Press(TKey::Up); // wraps to the third
  ASSERT_TRUE(Navy(3));
  std::vector<int> highlighted;
  h.AutoContinue = false;
  h.WaitActions.push_back([&] {
    for (int k = 1; k <= TForm6::MaxAnswers; ++k) {
      if (Navy(k)) {
        highlighted.push_back(k);
      }
    }
    Press(TKey::Enter);
  });
  Press(TKey::Enter);
  EXPECT_EQ(highlighted, std::vector<int>{1}); // "Далее"
  ASSERT_EQ(h.Answers(), std::vector<std::string>{"- Конец квеста"});
  EXPECT_TRUE(Navy(1));
  EXPECT_FALSE(Navy(3));
  EXPECT_EQ(h.Form->HighlightedAnswer, 1);
}
