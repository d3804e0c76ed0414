// The desktop player on real widgets: the commands, the name box, the
// answers under the mouse, the continue wait and the start-up error box.
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTextEdit>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

#include "PlayerFixture.h"
#include "QtDriver.h"
#include "app/PlayerWindow.h"
#include "app/qt/Player.h"
#include "quest/QuestBuilder.h"
#include "support/Exception.h"
#include "support/MessageText.h"

namespace {

// Pins the state before anything is clicked. The broken-file test further down expects this same
// story text and the same hidden StartButton again after a load that fails.
TEST_F(QtWindowTest, StartsWithOnlyTheLoadCommand) {
  EXPECT_EQ(Story(), "Сначала загрузите квест.");
  EXPECT_EQ(App->Platform.MainWidget()->size(), QSize(725, 540));
  EXPECT_EQ(App->Platform.MainWidget()->windowTitle(), "Rozez Adored");
  EXPECT_TRUE(Widget<QPushButton>("LoadButton")->isVisible());
  EXPECT_FALSE(Widget<QPushButton>("StartButton")->isVisible());
  EXPECT_EQ(Widget<QPushButton>("LoadButton")->toolTip(), "Загрузить квест");
  EXPECT_FALSE(Widget<QPushButton>("LoadButton")->icon().isNull());
}

TEST_F(QtWindowTest, LoadsThroughTheDialogAndRemembersTheFolder) {
  const std::string file = SaveDoorQuest();
  Load(file);
  // The comparison is exact, so the two blanks before the opening bracket and the full path count
  // as part of the title.
  EXPECT_EQ(App->Platform.MainWidget()->windowTitle(),
            QString::fromStdString("Rozez Adored -  < " + file + " >"));
  EXPECT_EQ(Story(), "Квест загружен. Можно начинать играть.");
  EXPECT_TRUE(Widget<QPushButton>("StartButton")->isVisible());
  // Only the existence of path.cfg is checked here, not the folder written in it.
  EXPECT_TRUE(std::filesystem::exists(Folder / "path.cfg"));
  std::filesystem::remove(file);
}

TEST_F(QtWindowTest, StartAsksTheNameAndShowsTheStoryWithBlueValues) {
  const std::string file = SaveDoorQuest();
  Load(file);
  Start("Лена");
  EXPECT_EQ(Description, "Здравствуй, Лена!");
  // Counted from 0, the digit 1 stands at index 20 and the blank before it at 19. The two colour
  // checks below therefore fail if the blue range starts even one character early.
  EXPECT_EQ(Story(), "Вы у двери. Ключей: 1.");
  EXPECT_EQ(StoryColourAt(20), QColor(0, 0, 255)); // the value 1
  EXPECT_EQ(StoryColourAt(19), QColor(Qt::black));
  EXPECT_EQ(Widget<QLabel>("ParameterPanel")->accessibleDescription(), "Ключей: 1\n");
  EXPECT_EQ(Answer(1)->text(), "- Открыть дверь");
  EXPECT_TRUE(Answer(1)->isVisible());
  // Two different states: an answer whose way is closed keeps a disabled label, while a label with
  // no answer to show is hidden.
  EXPECT_FALSE(Answer(2)->isEnabled());
  EXPECT_FALSE(Answer(3)->isVisible());
  std::filesystem::remove(file);
}

TEST_F(QtWindowTest, AnswerUnderTheMouseIsNavyAndUnderlined) {
  const std::string file = SaveDoorQuest();
  Load(file);
  Start("Лена");
  // The first answer starts highlighted; the mouse moves it.
  EXPECT_TRUE(Answer(1)->font().underline());
  HoverWidget(Answer(2)); // disabled: no reaction
  EXPECT_TRUE(Answer(1)->font().underline());
  EXPECT_FALSE(Answer(2)->font().underline());
  // The colour group is named because color() without one takes the palette's current group, which
  // depends on whether the window is active.
  EXPECT_EQ(Answer(1)->palette().color(QPalette::Active, QPalette::WindowText), QColor(0, 0, 128));
  std::filesystem::remove(file);
}

TEST_F(QtWindowTest, DisabledAnswerIgnoresClicks) {
  const std::string file = SaveDoorQuest();
  Load(file);
  Start("Лена");
  ClickWidget(Answer(2));
  // Location 1 is where the quest starts, so an unchanged number together with the unchanged story
  // shows that the click made no turn.
  EXPECT_EQ(App->Form->Game().CurLocation, 1);
  EXPECT_EQ(Story(), "Вы у двери. Ключей: 1.");
  std::filesystem::remove(file);
}

TEST_F(QtWindowTest, ContinueWaitOffersContinueAndGoesOnWhenClicked) {
  const std::string file = SaveDoorQuest();
  Load(file);
  Start("Лена");
  // Both strings are filled through references from the queued lambda, so it has to run before
  // they are compared and before the test returns.
  QString waitingText;
  QString waitingAnswer;
  // The click below runs the turn up to its wait; the user acts on the
  // screen it leaves.
  Later([&] {
    waitingText = Story();
    waitingAnswer = Answer(1)->text();
    ClickWidget(Answer(1));
  });
  ClickWidget(Answer(1));
  // A zero timer fires only from a running event loop. Without these passes the lambda could still
  // be queued, and both strings would be empty in the checks below.
  RunLater();
  EXPECT_EQ(waitingText, "Дверь скрипит.");
  EXPECT_EQ(waitingAnswer, "- Далее");
  EXPECT_EQ(Story(), "За дверью темно.");
  EXPECT_EQ(Answer(1)->text(), "- Назад");
  std::filesystem::remove(file);
}

TEST_F(QtWindowTest, RestartDuringAWaitIsConfirmedThenAbandonsTheTurn) {
  const std::string file = SaveDoorQuest();
  Load(file);
  Start("Лена");
  Later([&] {
    // The handler is armed before StartButton is clicked, because a modal box holds up the code
    // that opened it until something closes it. The handler polls by timer and so runs from within
    // the box's own event loop.
    OnNextModal([this](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      // ASSERT_NE returns from the enclosing function, which here is the lambda; the test body
      // carries on and its later checks still run.
      ASSERT_NE(box, nullptr);
      EXPECT_EQ(box->text(), "Начать заново? Текущая игра будет потеряна.");
      EXPECT_EQ(box->button(QMessageBox::Yes)->text(), "Да");
      // Enter alone keeps the game.
      EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::No));
      // Prepared while the confirmation is still open, since pressing Yes leads on to the
      // questions for the new game.
      AnswerNameAndDescription("Оля");
      box->button(QMessageBox::Yes)->click();
    });
    ClickWidget(Widget<QPushButton>("StartButton"));
  });
  ClickWidget(Answer(1));
  RunLater();
  EXPECT_EQ(Description, "Здравствуй, Оля!");
  // The abandoned turn would have ended behind the door, as the continue test shows. Location 1
  // with the first story text means the new game was not carried along by the rest of the old
  // turn.
  EXPECT_EQ(App->Form->Game().CurLocation, 1);
  EXPECT_EQ(Story(), "Вы у двери. Ключей: 1.");
  EXPECT_EQ(Answer(1)->text(), "- Открыть дверь");
  std::filesystem::remove(file);
}

TEST_F(QtWindowTest, ClosingTheWindowDuringAWaitEndsTheProgramCleanly) {
  const std::string file = SaveDoorQuest();
  Load(file);
  Start("Лена");
  // The test main switches this off for the whole run, so that closing a window does not end the
  // shared QApplication. Here closing must end the loop, and the setting is put back after Run
  // because later tests use the same application.
  QApplication::setQuitOnLastWindowClosed(true);
  // The outer callback waits for the loop that Run starts. It queues the close before clicking, so
  // the close comes from a later timer event, when the click has brought the turn to its wait.
  Later([&] {
    Later([&] { App->Platform.MainWidget()->close(); });
    ClickWidget(Answer(1));
  });
  QTimer::singleShot(5000, [] { QApplication::exit(99); }); // a loop that never ends fails
  const int status = App->Platform.Run();
  QApplication::setQuitOnLastWindowClosed(false);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(App->Platform.Window().Closed());
  EXPECT_EQ(Story(), "Дверь скрипит."); // nothing more of the turn ran
  std::filesystem::remove(file);
}

TEST_F(QtWindowTest, QuestNamedAtStartIsLoadedAsIfChosen) {
  const std::string file = SaveDoorQuest();
  App->LoadAtStart(file);
  // The outcome is read only after a pass of the event loop, so the test does not require
  // LoadAtStart to finish the load before it returns.
  QApplication::processEvents();
  EXPECT_EQ(Story(), "Квест загружен. Можно начинать играть.");
  EXPECT_TRUE(Widget<QPushButton>("StartButton")->isVisible());
  std::filesystem::remove(file);
}

TEST_F(QtWindowTest, BrokenQuestFileIsReportedAndTheWindowGoesOn) {
  // The file exists and can be opened, so the error has to come from its content and not from a
  // missing file.
  const std::string file = (Folder / "broken.qm").string();
  FILE* out = std::fopen(file.c_str(), "wb");
  std::fputs("not a quest", out);
  std::fclose(out);
  QString error;
  // Armed before the load, since the error box would otherwise wait for a user who is not there.
  AcceptNextMessageBox(error);
  App->LoadAtStart(file);
  QApplication::processEvents();
  EXPECT_FALSE(error.isEmpty());
  EXPECT_FALSE(App->Platform.Window().Closed());
  EXPECT_EQ(Story(), "Сначала загрузите квест.");
  EXPECT_FALSE(Widget<QPushButton>("StartButton")->isVisible());
}

// Uses plain TEST without the window fixture: RunPlayer is called directly with a callback that
// throws at once. The message must reach the box unchanged, and the status is checked after the
// box has been accepted.
TEST(PlayerStartUp, FailureShowsApplicationErrorAndGivesOne) {
  QString title;
  QString text;
  OnNextModal([&](QWidget* modal) {
    title = modal->windowTitle();
    text = qobject_cast<QMessageBox*>(modal)->text();
    qobject_cast<QDialog*>(modal)->accept();
  });
  const int status = RunPlayer({}, [] { throw Exception("TBlockParVx.Block_Get. name=RDate"); });
  EXPECT_EQ(status, 1);
  EXPECT_EQ(title, "Application Error");
  EXPECT_EQ(text, "TBlockParVx.Block_Get. name=RDate");
}

// The demo quest in the window. With ROZEZ_SCREENSHOT set to a file name the
// window is saved there as a picture (the README's screenshot).
TEST_F(QtWindowTest, DemoQuestOpensAndPlays) {
  Load(std::string(ROZEZ_BIN_DIR) + "/demo.qm");
  Start("Лена");
  EXPECT_TRUE(Story().contains("Лена"));
  EXPECT_TRUE(
      Widget<QLabel>("ParameterPanel")->accessibleDescription().contains("До подхода шхуны: 8 ч."));
  EXPECT_EQ(Answer(1)->text(), "- Зайти в таверну «Кривой якорь»");
  // The counterpart of the hover check in the door quest: this second answer is enabled, so the
  // highlight must move to it and leave the first.
  HoverWidget(Answer(2));
  EXPECT_TRUE(Answer(2)->font().underline());
  EXPECT_FALSE(Answer(1)->font().underline());
  if (const char* screenshot = std::getenv("ROZEZ_SCREENSHOT")) {
    // Lets pending layout and paint events run before the window is grabbed, so the picture shows
    // the new highlight.
    QApplication::processEvents();
    EXPECT_TRUE(App->Platform.MainWidget()->grab().save(QString::fromLocal8Bit(screenshot)));
  }
}

} // namespace
