/*
 * Checks the Qt side of the platform layer without a quest or a game. The fixture builds a group
 * box with three labels through the platform's own control types; tests then change a control
 * through that interface and read the real widget, found by its object name. Input goes the other
 * way: simulated mouse events on a widget must reach the control's callbacks, which record into
 * fields of the fixture. Tests that open a dialog arm OnNextModal first, because the opening call
 * does not return until the dialog is closed.
 */
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTextBlock>
#include <QTextEdit>
#include <gtest/gtest.h>
#include <stdexcept>

#include "QtDriver.h"
#include "app/qt/QtPlatform.h"

namespace {

class QtPlatformTest : public ::testing::Test {
protected:
  QtPlatformTest() {
    platform.Window().SetClientSize(725, 540);
    Group = platform.CreateGroupBox(nullptr, "AnswerBox");
    Group->SetBounds({5, 311, 716, 224});
    for (int k = 0; k < 3; ++k) {
      Labels[k] = platform.CreateLabel(Group, "AnswerLabel" + std::to_string(k + 1));
      // Tops are 10, 50 and 90 with a height of 13, so the labels stay 27 pixels apart and a
      // simulated click can hit only one of them.
      Labels[k]->SetBounds({10, 10 + 40 * k, 701, 13});
      Labels[k]->SetCaption("- answer " + std::to_string(k + 1));
      // k is captured by value because the callbacks outlive the loop. They report k + 1, the
      // number in the object name: Labels[0] is AnswerLabel1, reached by LabelWidget(1), and
      // reports 1.
      Labels[k]->OnClick = [this, k] { Clicked.push_back(k + 1); };
      Labels[k]->OnMouseMove = [this, k](int, int) { Hovered = k + 1; };
    }
    platform.Window().Show();
  }
  QLabel* LabelWidget(int k) const {
    return platform.MainWidget()->findChild<QLabel*>(QString("AnswerLabel%1").arg(k));
  }
  QtPlatform platform;
  Panel* Group;
  Label* Labels[3];
  std::vector<int> Clicked;
  int Hovered = 0;
};

TEST_F(QtPlatformTest, LabelsReportClicksAndHoverUnlessDisabled) {
  ClickWidget(LabelWidget(2));
  HoverWidget(LabelWidget(3));
  EXPECT_EQ(Clicked, std::vector<int>{2});
  EXPECT_EQ(Hovered, 3);

  // The earlier results stay in place as markers. If the disabled label still reported, Clicked
  // would become {2, 1} and Hovered would become 1.
  Labels[0]->SetEnabled(false);
  ClickWidget(LabelWidget(1));
  HoverWidget(LabelWidget(1));
  EXPECT_EQ(Clicked, std::vector<int>{2});
  EXPECT_EQ(Hovered, 3);
}

TEST_F(QtPlatformTest, LabelFontShowsHighlightAndDisabledLabelIsGreyed) {
  Labels[1]->SetFont({"", 0, NavyColor, true, false});
  QLabel* widget = LabelWidget(2);
  EXPECT_TRUE(widget->font().underline());
  EXPECT_EQ(widget->palette().color(QPalette::Active, QPalette::WindowText), QColor(0, 0, 128));
  Labels[1]->SetEnabled(false);
  EXPECT_NE(widget->palette().color(QPalette::Disabled, QPalette::WindowText), QColor(0, 0, 128));
}

TEST_F(QtPlatformTest, AutoSizeFitsTheWrappedCaption) {
  Label* label = Labels[0];
  label->SetWordWrap(true);
  label->SetAutoSize(true);
  label->SetCaption("- short");
  // The height of one line is measured, not assumed, so the test holds for whatever font the
  // machine has.
  const int oneLine = label->Bounds().Height;
  std::string longCaption;
  // Sixty words of six characters, blank included, make 360 characters, far too many for one line
  // of 701 pixels.
  for (int i = 0; i < 60; ++i) {
    longCaption += "слово ";
  }
  label->SetCaption(longCaption);
  // Switching AutoSize off must keep the height already reached, which is why the bounds are read
  // only afterwards.
  label->SetAutoSize(false);
  EXPECT_GT(oneLine, 0);
  EXPECT_GE(label->Bounds().Height, 2 * oneLine);
  EXPECT_EQ(label->Bounds().Width, 701);
  label->SetCaption("x"); // AutoSize off: the size stays
  EXPECT_GE(label->Bounds().Height, 2 * oneLine);
}

TEST_F(QtPlatformTest, QuestTextIsNeverTakenForMarkup) {
  Labels[0]->SetCaption("<b>bold</b>");
  EXPECT_EQ(LabelWidget(1)->text(), "<b>bold</b>");
  // text() returns the source string in either mode, so the format is what proves that the tags
  // are shown as characters.
  EXPECT_EQ(LabelWidget(1)->textFormat(), Qt::PlainText);
}

TEST_F(QtPlatformTest, StoryBoxColoursRangesOfTheTextAsKept) {
  RichTextBox* box = platform.CreateRichTextBox(nullptr, "StoryBox");
  // In the kept text the line break is two units, so "70" starts at 7. The QTextEdit document
  // holds it as one, so the same digits are at 6 and 7 there, the positions checked below.
  box->SetText(u"ab\r\ncd 70");
  box->SelectAll();
  box->SetSelectionColor(BlackColor);
  box->Select(7, 2); // "70", after a two-unit line break
  box->SetSelectionColor(BlueColor);
  // An empty selection must colour nothing; the check of position 1 at the end would find a blue
  // "b" otherwise.
  box->Select(1, 0);
  box->SetSelectionColor(BlueColor);
  box->ClearSelection();
  EXPECT_EQ(box->Text(), u"ab\r\ncd 70");
  auto* edit = platform.MainWidget()->findChild<QTextEdit*>("StoryBox");
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->toPlainText(), "ab\ncd 70");
  auto colourAt = [edit](int documentPosition) {
    QTextCursor cursor(edit->document());
    cursor.setPosition(documentPosition + 1); // the format of the character before
    return cursor.charFormat().foreground().color();
  };
  EXPECT_EQ(colourAt(5), QColor(Qt::black)); // the blank
  EXPECT_EQ(colourAt(6), QColor(0, 0, 255));
  EXPECT_EQ(colourAt(7), QColor(0, 0, 255));
  EXPECT_EQ(colourAt(1), QColor(Qt::black));
}

TEST_F(QtPlatformTest, AnErrorReachingTheLoopIsShownInABoxAndTheWindowGoesOn) {
  // Replaces the recording callback, so label 1 adds nothing to Clicked and the final {2} comes
  // from the click made after the error.
  Labels[0]->OnClick = [] { throw std::runtime_error("TFileVx.Open. FileName=x.qm"); };
  QString shown;
  OnNextModal([&](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    ASSERT_NE(box, nullptr);
    shown = box->text();
    box->accept();
  });
  ClickWidget(LabelWidget(1));
  EXPECT_EQ(shown, "TFileVx.Open. FileName=x.qm");
  EXPECT_FALSE(platform.Window().Closed());
  ClickWidget(LabelWidget(2));
  EXPECT_EQ(Clicked, std::vector<int>{2});
}

TEST_F(QtPlatformTest, NameBoxAnswersOrCancels) {
  OnNextModal([](QWidget* modal) {
    auto* dialog = qobject_cast<QInputDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Rozez Adored");
    EXPECT_EQ(dialog->labelText(), "Введите ваше имя");
    dialog->setTextValue("Лена");
    dialog->accept();
  });
  std::string name;
  EXPECT_TRUE(platform.AskForText("Rozez Adored", "Введите ваше имя", name));
  EXPECT_EQ(name, "Лена");

  // Cancelling must return false and leave the caller's string as it was, so the name from the
  // first round is still there.
  OnNextModal([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
  EXPECT_FALSE(platform.AskForText("Rozez Adored", "Введите ваше имя", name));
  EXPECT_EQ(name, "Лена");
}

TEST_F(QtPlatformTest, OpenDialogIsFilteredToQuestMapsInTheRememberedFolder) {
  std::unique_ptr<FileOpenDialog> dialog = platform.CreateFileOpenDialog();
  // The filter is given as description and pattern split by a bar; Qt's dialog has to receive it
  // as "Quest Map (*.qm)".
  dialog->Filter = "Quest Map|*.qm";
  dialog->DefaultExtension = "*.qm";
  dialog->InitialFolder = ROZEZ_SOURCE_DIR "/data";
  QStringList filters;
  QString folder;
  OnNextModal([&](QWidget* modal) {
    auto* files = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(files, nullptr);
    filters = files->nameFilters();
    folder = files->directory().absolutePath();
    files->reject();
  });
  EXPECT_FALSE(dialog->Execute());
  EXPECT_EQ(filters, QStringList{"Quest Map (*.qm)"});
  EXPECT_EQ(folder, QDir(ROZEZ_SOURCE_DIR "/data").absolutePath());

  // No handler is armed for the next Execute, so it has to answer with this path at once instead
  // of waiting in a dialog.
  platform.ChooseNextOpenDialogFile("/quests/demo.qm");
  EXPECT_TRUE(dialog->Execute());
  EXPECT_EQ(dialog->FileName, "/quests/demo.qm");
}

} // namespace
