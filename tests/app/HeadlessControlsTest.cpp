/*
 * Tests the controls, user actions and dialogs of the headless platform, which runs without a real
 * window. Each test works on its own HeadlessPlatform, which creates the controls, plays the
 * user's clicks and mouse moves, and records the messages and dialogs that result. Label tests
 * check sizes computed from a fixed character width and line height, and text box tests check
 * which characters were coloured. The dialog test sets the answers in advance and then reads back
 * what was asked.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "app/Headless.h"

namespace {

// Width is in pixels; Lines is the number of lines expected, not a height.
struct HeightCase {
  std::string Caption;
  int Width;
  int Lines;
};

TEST(HeadlessLabelHeight, WrapsGreedilyAtBlanks) {
  // 707 pixels hold 117 characters of 6 pixels.
  const std::string line117(117, 'a');
  // An empty caption still takes one line. In the last case 30 pixels hold 5 characters: the
  // caption has 4 code points in 7 bytes, so counting bytes would give 2 lines.
  const std::vector<HeightCase> cases = {
      {"", 707, 1},
      {"- Далее", 707, 1},
      {line117, 707, 1},
      {line117 + "b", 707, 2},              // one word wider than a line is broken
      {"aaaa bbbb", 54, 1},                 // 9 characters fit 9
      {"aaaa bbbbb", 54, 2},                // the second word moves down
      {"aaaa\r\nbbbb", 707, 2},             // a line break always breaks
      {"aaaa\r\n\r\nbbbb", 707, 3},         // an empty line counts
      {std::string(20, 'x'), 30, 4},        // 5 characters a line
      {"\xD0\xB4\xD0\xB0 \xD0\xB4", 30, 1}, // Cyrillic counts code points, not bytes
  };
  for (const HeightCase& c : cases) {
    // The expected height follows HeadlessLineHeight, but the widths in the table assume 6 pixels
    // a character and must change with it.
    EXPECT_EQ(HeadlessWrappedHeight(c.Caption, c.Width), c.Lines * HeadlessLineHeight)
        << '"' << c.Caption << "\" at " << c.Width;
  }
}

TEST(HeadlessLabel, AutoSizeFitsHeightOnlyWhileOn) {
  HeadlessPlatform platform;
  Label* label = platform.CreateLabel(nullptr, "AnswerLabel1");
  label->SetBounds({10, 10, 30, 13});
  label->SetWordWrap(true);
  label->SetAutoSize(true);
  // 30 pixels hold 5 characters, so 12 break into 5, 5 and 2: three lines. Only the height may
  // change; position and width stay as set.
  label->SetCaption(std::string(12, 'x'));
  EXPECT_EQ(label->Bounds(), (Rect{10, 10, 30, 3 * HeadlessLineHeight}));
  label->SetAutoSize(false);
  // One character needs one line, so an unchanged height of three shows that the label no longer
  // fits itself.
  label->SetCaption("x");
  EXPECT_EQ(label->Bounds().Height, 3 * HeadlessLineHeight);
}

TEST(HeadlessLabel, AutoSizeWithoutWrapFitsWidth) {
  HeadlessPlatform platform;
  Label* label = platform.CreateLabel(nullptr, "StatusLabel");
  label->SetAutoSize(true);
  // No bounds were set, so both sizes come from the caption alone: 4 characters wide and one line
  // high.
  label->SetCaption("abcd");
  EXPECT_EQ(label->Bounds().Width, 4 * HeadlessCharWidth);
  EXPECT_EQ(label->Bounds().Height, HeadlessLineHeight);
}

TEST(HeadlessRichTextBoxTest, RecordsBlueRangesInOrderIncludingEmptyOnes) {
  HeadlessPlatform platform;
  auto* box = static_cast<HeadlessRichTextBox*>(platform.CreateRichTextBox(nullptr, "StoryBox"));
  box->SetText(u"ab 70 cd");
  box->SelectAll();
  // Colouring in black must not add an entry to BlueRanges.
  box->SetSelectionColor(BlackColor);
  box->Select(3, 2);
  box->SetSelectionColor(BlueColor);
  // An empty selection colours no character but is still recorded, after the earlier range
  // although it starts before it.
  box->Select(0, 0);
  box->SetSelectionColor(BlueColor);
  box->ClearSelection();
  box->SetTypingColor(BlackColor);
  // BlueRanges counts positions from 1, while Select and ColorAt count from 0: Select(3, 2) is
  // reported as {4, 2} and Select(0, 0) as {1, 0}.
  EXPECT_EQ(box->BlueRanges(), (std::vector<std::pair<int, int>>{{4, 2}, {1, 0}}));
  EXPECT_EQ(box->ColorAt(2), BlackColor);
  EXPECT_EQ(box->ColorAt(3), BlueColor);
  EXPECT_EQ(box->ColorAt(4), BlueColor);
  EXPECT_EQ(box->ColorAt(5), BlackColor);
}

TEST(HeadlessRichTextBoxTest, SettingTextDropsColouringAndSelectionIsClamped) {
  HeadlessPlatform platform;
  auto* box = static_cast<HeadlessRichTextBox*>(platform.CreateRichTextBox(nullptr, "StoryBox"));
  box->SetText(u"abc");
  box->Select(1, 1);
  box->SetSelectionColor(BlueColor);
  // The new text begins with the same letters, so a colour kept by position would show at index 1.
  box->SetText(u"abc\r\nd");
  EXPECT_TRUE(box->BlueRanges().empty());
  EXPECT_EQ(box->ColorAt(1), BlackColor);
  EXPECT_EQ(box->Text(), u"abc\r\nd");
  // The text has 6 units, with the line break counting as two. From 4 only 2 remain, so the length
  // of 100 is cut to 2.
  box->Select(4, 100);
  EXPECT_EQ(box->SelStart(), 4);
  EXPECT_EQ(box->SelLength(), 2);
  box->Select(-3, 2);
  EXPECT_EQ(box->SelStart(), 0);
  // The start is cut to the text's length, 6, which BlueRanges reports as 7, counting from 1.
  box->Select(50, 2);
  box->SetSelectionColor(BlueColor); // beyond the end: an empty colouring, nothing coloured
  EXPECT_EQ(box->BlueRanges(), (std::vector<std::pair<int, int>>{{7, 0}}));
}

// The label sits inside a group box, so tests can hide either the control or its parent. The
// handlers only count, which shows whether an action really reached the label.
class HeadlessDriver : public ::testing::Test {
protected:
  HeadlessDriver() {
    Group = platform.CreateGroupBox(nullptr, "AnswerBox");
    ClickableLabel = platform.CreateLabel(Group, "AnswerLabel1");
    ClickableLabel->OnClick = [this] { ++Clicks; };
    ClickableLabel->OnMouseMove = [this](int, int) { ++Moves; };
  }
  HeadlessPlatform platform;
  Panel* Group;
  Label* ClickableLabel;
  int Clicks = 0;
  int Moves = 0;
};

TEST_F(HeadlessDriver, HiddenDisabledOrOrphanedControlsIgnoreTheUser) {
  EXPECT_TRUE(platform.Click(ClickableLabel));
  EXPECT_TRUE(platform.MouseMove(ClickableLabel));
  ClickableLabel->SetEnabled(false);
  EXPECT_FALSE(platform.Click(ClickableLabel));
  EXPECT_FALSE(platform.MouseMove(ClickableLabel));
  ClickableLabel->SetEnabled(true);
  ClickableLabel->SetVisible(false);
  EXPECT_FALSE(platform.Click(ClickableLabel));
  ClickableLabel->SetVisible(true);
  // Only the parent is hidden here; the label's own flag stays visible, so the click must be
  // refused because of the group.
  Group->SetVisible(false);
  EXPECT_FALSE(platform.Click(ClickableLabel));
  Group->SetVisible(true);
  // Comes last, since the window is not opened again in this test.
  platform.CloseByUser();
  EXPECT_FALSE(platform.Click(ClickableLabel));
  // Only the first click and move got through; the refused ones must return false and also run no
  // handler.
  EXPECT_EQ(Clicks, 1);
  EXPECT_EQ(Moves, 1);
}

TEST_F(HeadlessDriver, AnErrorInAHandlerIsShownAndTheWindowGoesOn) {
  ClickableLabel->OnClick = [] { throw std::runtime_error("TFileVx.Read. FileName=x"); };
  // The click counts as delivered although its handler throws: the platform catches the exception
  // and records its text as a message.
  EXPECT_TRUE(platform.Click(ClickableLabel));
  ASSERT_EQ(platform.Messages.size(), 1u);
  EXPECT_EQ(platform.Messages[0].Text, "TFileVx.Read. FileName=x");
  EXPECT_FALSE(platform.Window().Closed());
  // A second click with a working handler shows that the error left the controls usable.
  ClickableLabel->OnClick = [this] { ++Clicks; };
  EXPECT_TRUE(platform.Click(ClickableLabel));
  EXPECT_EQ(Clicks, 1);
}

TEST(HeadlessDialogs, AnswerFromTheScriptAndRecordWhatWasAsked) {
  HeadlessPlatform platform;
  std::unique_ptr<FileOpenDialog> dialog = platform.CreateFileOpenDialog();
  dialog->Filter = "Quest Map|*.qm";
  dialog->InitialFolder = "/quests/";
  // No answer is set yet, so this run acts as cancelled. It is recorded all the same, which is why
  // the next run has index 1.
  EXPECT_FALSE(dialog->Execute());
  // Set after the dialog was created: the answer is looked up when Execute runs.
  platform.OpenDialogAnswer = "/quests/a.qm";
  EXPECT_TRUE(dialog->Execute());
  EXPECT_EQ(dialog->FileName, "/quests/a.qm");
  ASSERT_EQ(platform.OpenDialogsRun.size(), 2u);
  EXPECT_EQ(platform.OpenDialogsRun[1].InitialFolder, "/quests/");
  EXPECT_EQ(platform.OpenDialogsRun[1].Filter, "Quest Map|*.qm");

  std::string name = "kept";
  // A cancelled question must leave the caller's text untouched.
  EXPECT_FALSE(platform.AskForText("Rozez Adored", "Введите ваше имя", name));
  EXPECT_EQ(name, "kept");
  platform.InputAnswer = "Лена";
  EXPECT_TRUE(platform.AskForText("Rozez Adored", "Введите ваше имя", name));
  EXPECT_EQ(name, "Лена");
  EXPECT_EQ(platform.InputQueries.at(0).Prompt, "Введите ваше имя");

  std::vector<std::string> shown;
  // The callback receives plain messages and errors alike, in order; the platform's own list keeps
  // them too, along with their titles.
  platform.OnMessage = [&](const HeadlessMessage& message) { shown.push_back(message.Text); };
  platform.ShowMessage("Не могу найти стартовую локацию");
  platform.ShowError("Application Error", "TBlockParVx.Block_Get. name=RDate");
  EXPECT_EQ(shown, (std::vector<std::string>{"Не могу найти стартовую локацию",
                                             "TBlockParVx.Block_Get. name=RDate"}));
  EXPECT_EQ(platform.Messages[1].Title, "Application Error");
}

} // namespace
