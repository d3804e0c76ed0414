// What the window offers on its screen: "<" after any restore of a game
// that has taken a path, a highlight that Enter can always take, and the
// reading view.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "TestSystem.h"
#include "app/CrossroadsQuest.h"
#include "app/Keyboard.h"
#include "play/PlayHarness.h"

namespace {

std::u16string Utf16(const char* Text) {
  return AnsiToWide(Text);
}

// Sets the user's data folder for one test, and puts the old value back.
class DataFolder {
public:
  explicit DataFolder(const std::string& Name) : Path(PlayHarness::TempPath(Name)) {
    if (const char* old = std::getenv(TestSystem::DataFolderVariable)) {
      Old = old;
    }
    std::filesystem::remove_all(Path);
    TestSystem::SetEnvironment(TestSystem::DataFolderVariable, Path);
  }
  ~DataFolder() { TestSystem::SetEnvironment(TestSystem::DataFolderVariable, Old); }

private:
  std::string Path;
  std::optional<std::string> Old;
};

// A shop: buying the oil once closes the answer, which stays on the screen
// greyed, in first place.
QuestBuilder ShopQuest() {
  QuestBuilder q;
  q.ActivateParameter(1, 0, 1, 0, u"Масло: <>");
  q.Start(1, u"Лавка.");
  q.Success(2, u"Вы ушли.");
  Path& buy = q.AddPath(1, 1, u"Купить бидон масла", u"Бидон ваш.");
  buy.AlwaysShow = 1;
  buy.Deltas[1].GateMax = 0;
  buy.Deltas[1].Amount = 1;
  buy.PassLimit = 0;
  Path& leave = q.AddPath(1, 2, u"Уйти");
  leave.Deltas[1].GateMax = 1;
  return q;
}

} // namespace

TEST(WindowScreen, AGameOfOneAnswerRestoresWithItsStepBack) {
  const DataFolder data("xdg-one-answer");
  const std::string quest = CrossroadsQuest().Save("one-answer.qm");
  const std::string save = PlayHarness::TempPath("one-answer.save");
  std::u16string start;
  {
    PlayHarness h;
    h.Form->SetAutosave(true);
    h.LoadFile(quest);
    h.Start();
    start = h.Text();
    h.Click(3);
    h.Form->SaveGame(save);
  } // closing autosaves the one-answer game

  const auto stepsBackOnce = [&start](PlayHarness& h) {
    Keyboard keys(*h.Form);
    EXPECT_TRUE(h.Form->Controls().BackButton->Visible());
    EXPECT_TRUE(h.Form->Controls().BackButton->Enabled());
    EXPECT_EQ(h.TextUtf8(), "Правая дорога.");
    h.Platform.PressKey(Key::Backspace);
    EXPECT_EQ(h.Text(), start);
    EXPECT_FALSE(h.Form->CanStepBack());
    EXPECT_TRUE(h.Form->Controls().BackButton->Visible()) << "it stays, disabled";
  };
  {
    SCOPED_TRACE("save file");
    PlayHarness h;
    h.LoadFile(quest);
    ASSERT_TRUE(h.Form->RestoreGameCommand(save));
    stepsBackOnce(h);
  }
  {
    SCOPED_TRACE("autosave, Да");
    PlayHarness h;
    h.Form->SetAutosave(true);
    h.Platform.YesNoAnswer = true;
    h.LoadFile(quest);
    stepsBackOnce(h);
  }
}

TEST(WindowScreen, TheHighlightRestsOnlyOnAnAnswerThatCanBeTaken) {
  PlayHarness h;
  Keyboard keys(*h.Form);
  h.Load(ShopQuest(), "shop.qm");
  h.Start();
  ASSERT_EQ(h.Answers().size(), 2u);
  h.Platform.PressKey(Key::Enter); // buys the oil; "Далее" is answered
  ASSERT_EQ(h.TextUtf8(), "Лавка.");
  ASSERT_FALSE(h.Form->Controls().AnswerLabels[1]->Enabled()) << "bought: greyed";
  EXPECT_EQ(h.Form->Game().HighlightedAnswer, 2);
  EXPECT_EQ(h.Form->Controls().AnswerLabels[1]->Font().Color, BlackColor);
  EXPECT_EQ(h.Form->Controls().AnswerLabels[2]->Font().Color, NavyColor);
  // The pointer over the greyed answer leaves the highlight where it is.
  h.Form->SelectAnswer(1);
  EXPECT_EQ(h.Form->Game().HighlightedAnswer, 2);
  h.Platform.PressKey(Key::Enter);
  EXPECT_EQ(h.TextUtf8(), "Вы ушли.");

  // With no answer that can be taken, nothing is highlighted and Enter does
  // nothing.
  h.Rules().ClearAnswers();
  h.Rules().AddAnswer(0, u"Закрыто", false);
  EXPECT_LT(h.Form->Game().HighlightedAnswer, 1);
  EXPECT_EQ(h.Form->Controls().AnswerLabels[1]->Font().Color, BlackColor);
  const std::u16string before = h.Text();
  h.Platform.PressKey(Key::Enter);
  EXPECT_EQ(h.Text(), before);
}

TEST(WindowScreen, TheReadingViewKeepsEarlierTextsWithTheAnswersBetween) {
  PlayHarness h;
  h.Load(CrossroadsQuest(), "reading.qm");
  EXPECT_FALSE(h.Form->ReadingView());
  h.Form->SetReadingView(true);
  EXPECT_EQ(h.TextUtf8(), "Квест загружен. Можно начинать играть.");
  h.Start();
  EXPECT_EQ(h.TextUtf8(), "Перекрёсток.");
  h.Click(1); // "Вы идёте налево.", then "Далее"
  h.Click(1);
  const std::string read = "Перекрёсток.\r\n\r\n> Налево\r\n\r\nВы идёте налево.\r\n\r\n"
                           "Левая дорога.\r\n\r\n> Назад\r\n\r\nПерекрёсток.";
  EXPECT_EQ(h.TextUtf8(), read);
  const auto* box = h.Platform.FindRichTextBox("StoryBox");
  // Scrolled to what the last answer brought: the answer and its text.
  EXPECT_EQ(box->ScrolledTo(), static_cast<int>(Utf16(read.c_str()).rfind(u"> Назад")));

  // A step back takes the undone texts away; the view is drawn afresh at
  // its last text.
  h.Platform.Click(h.Form->Controls().BackButton);
  const std::string back = "Перекрёсток.\r\n\r\n> Налево\r\n\r\nВы идёте налево.\r\n\r\n"
                           "Левая дорога.";
  EXPECT_EQ(h.TextUtf8(), back);
  EXPECT_EQ(box->ScrolledTo(), static_cast<int>(Utf16(back.c_str()).rfind(u"Левая")));

  // The designed view shows the current text alone again, and the game is
  // the same game.
  h.Form->SetReadingView(false);
  EXPECT_EQ(h.TextUtf8(), "Левая дорога.");
  h.Click(1);
  EXPECT_EQ(h.TextUtf8(), "Перекрёсток.");
}

TEST(WindowScreen, TheReadingViewKeepsTheBlueValuesInPlace) {
  QuestBuilder q;
  q.ActivateParameter(1, 0, 10, 4, u"Золото: <>");
  q.Start(1, u"Золота: [p1].");
  q.AddLocation(2, u"Ещё раз: [p1].");
  q.AddPath(1, 2, u"Дальше");
  OpenAllGates(q);
  PlayHarness h;
  h.Load(q, "blue.qm");
  h.Form->SetReadingView(true);
  h.Start();
  h.Click(1);
  const std::u16string text = h.Text();
  ASSERT_EQ(WideToAnsi(text), "Золота: 4.\r\n\r\n> Дальше\r\n\r\nЕщё раз: 4.");
  const int first = static_cast<int>(text.find(u'4')) + 1;
  const int second = static_cast<int>(text.rfind(u'4')) + 1;
  EXPECT_EQ(h.Blue(), (std::vector<std::pair<int, int>>{{first, 1}, {second, 1}}));
}
