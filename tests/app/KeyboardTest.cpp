// Keyboard play: every key does what the mouse does on the same window.
#include <gtest/gtest.h>

#include "app/CrossroadsQuest.h"
#include "app/Keyboard.h"
#include "play/PlayHarness.h"

namespace {

class KeyboardTest : public ::testing::Test {
protected:
  KeyboardTest() : Keys(*h.Form) {}
  void StartCrossroads() {
    h.Load(CrossroadsQuest(), "keys.qm");
    h.Start();
  }
  bool Press(Key key) { return h.Platform.PressKey(key); }
  bool Navy(int k) const { return h.Form->Controls().AnswerLabels[k]->Font().Color == NavyColor; }

  PlayHarness h;
  Keyboard Keys;
};

} // namespace

TEST_F(KeyboardTest, DigitsTakeTheAnswersTheMouseCouldClick) {
  struct Case {
    Key Pressed;
    const char* Text; // the story after the key
  };
  const Case cases[] = {
      {Key::Digit2, "Перекрёсток."},   // closed: greyed, no click
      {Key::Digit4, "Перекрёсток."},   // no fourth answer
      {Key::Digit8, "Перекрёсток."},   // no eighth answer
      {Key::Digit3, "Правая дорога."}, // like a click on the third label
  };
  StartCrossroads();
  for (const Case& c : cases) {
    Press(c.Pressed);
    EXPECT_EQ(h.TextUtf8(), c.Text) << static_cast<int>(c.Pressed);
  }
  Press(Key::Digit1);
  EXPECT_EQ(h.TextUtf8(), "Перекрёсток.");
}

TEST_F(KeyboardTest, UpAndDownMoveTheHighlightOverOpenAnswersAndWrap) {
  StartCrossroads();
  ASSERT_TRUE(Navy(1));
  const struct {
    Key Pressed;
    int Highlighted;
  } moves[] = {{Key::Down, 3}, {Key::Down, 1}, {Key::Up, 3}, {Key::Up, 1}};
  for (const auto& move : moves) {
    Press(move.Pressed);
    EXPECT_EQ(h.Form->Game().SelectedAnswer, move.Highlighted);
    EXPECT_TRUE(Navy(move.Highlighted));
    EXPECT_FALSE(Navy(2)); // the closed answer is never highlighted
  }
}

TEST_F(KeyboardTest, EnterAndSpaceTakeTheHighlightedAnswer) {
  StartCrossroads();
  Press(Key::Up);
  Press(Key::Enter);
  EXPECT_EQ(h.TextUtf8(), "Правая дорога.");
  Press(Key::Space); // the only answer, highlighted as the first
  EXPECT_EQ(h.TextUtf8(), "Перекрёсток.");
}

TEST_F(KeyboardTest, EnterTakesTheContinueAnswer) {
  StartCrossroads();
  h.AutoContinue = false;
  bool waited = false;
  h.WaitActions.push_back([this, &waited] {
    waited = h.Form->WaitingForContinue();
    Press(Key::Enter);
  });
  Press(Key::Digit1);
  EXPECT_TRUE(waited);
  EXPECT_FALSE(h.Form->WaitingForContinue());
  EXPECT_FALSE(h.Platform.Window().Closed());
  EXPECT_EQ(h.TextUtf8(), "Левая дорога.");
}

TEST_F(KeyboardTest, ControlOLoadsAndControlNStartsOnlyOnceLoaded) {
  Press(Key::CtrlN); // no quest: the start button is hidden
  EXPECT_TRUE(h.Platform.InputQueries.empty());
  h.Platform.OpenDialogAnswer = CrossroadsQuest().Save("keys-load.qm");
  Press(Key::CtrlO);
  EXPECT_EQ(h.TextUtf8(), "Квест загружен. Можно начинать играть.");
  Press(Key::CtrlN);
  EXPECT_EQ(h.Platform.InputQueries.size(), 1u);
  EXPECT_EQ(h.TextUtf8(), "Перекрёсток.");
}

TEST_F(KeyboardTest, KeysAreIgnoredOnceTheWindowIsClosed) {
  StartCrossroads();
  h.Platform.CloseByUser();
  EXPECT_FALSE(Press(Key::Digit1));
  EXPECT_EQ(h.TextUtf8(), "Перекрёсток.");
}

TEST_F(KeyboardTest, BackspaceStepsBackLikeTheBackButton) {
  StartCrossroads();
  Press(Key::Backspace); // nothing to undo yet
  EXPECT_EQ(h.TextUtf8(), "Перекрёсток.");
  Press(Key::Digit3);
  ASSERT_EQ(h.TextUtf8(), "Правая дорога.");
  Press(Key::Backspace);
  EXPECT_EQ(h.TextUtf8(), "Перекрёсток.");
  EXPECT_EQ(h.Answers(), (std::vector<std::string>{"- Налево", "- Прямо", "- Направо"}));
  EXPECT_TRUE(Navy(1));
}

TEST_F(KeyboardTest, BackspaceDuringAWaitReturnsToTheScreenBeforeTheAnswer) {
  StartCrossroads();
  h.AutoContinue = false;
  h.WaitActions.push_back([this] { Press(Key::Backspace); });
  Press(Key::Digit1);
  EXPECT_FALSE(h.Form->WaitingForContinue());
  EXPECT_EQ(h.TextUtf8(), "Перекрёсток.");
  EXPECT_EQ(h.Form->Game().AnswerCount, 3);
}

TEST_F(KeyboardTest, TheAnswerEnterTakesIsAlwaysTheHighlightedOne) {
  // The third answer leads on through "Далее" to the end, whose closing
  // answer comes last: each lone answer arrives on label 1 while the
  // highlight stood elsewhere.
  QuestBuilder q;
  q.Start(1, u"Развилка.");
  q.AddLocation(2, u"Тупик.");
  q.Success(3, u"Дом.");
  q.AddPath(1, 2, u"Первая");
  q.AddPath(1, 2, u"Вторая");
  q.AddPath(1, 3, u"Третья", u"Долгая дорога.");
  h.Load(q, "enter.qm");
  h.Start();
  Press(Key::Up); // wraps to the third
  ASSERT_TRUE(Navy(3));
  std::vector<int> highlighted;
  h.AutoContinue = false;
  h.WaitActions.push_back([&] {
    for (int k = 1; k <= PlayerWindow::MaxAnswers; ++k) {
      if (Navy(k)) {
        highlighted.push_back(k);
      }
    }
    Press(Key::Enter);
  });
  Press(Key::Enter);
  EXPECT_EQ(highlighted, std::vector<int>{1}); // "Далее"
  ASSERT_EQ(h.Answers(), std::vector<std::string>{"- Конец квеста"});
  EXPECT_TRUE(Navy(1));
  EXPECT_FALSE(Navy(3));
  EXPECT_EQ(h.Form->Game().HighlightedAnswer, 1);
}
