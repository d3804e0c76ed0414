// The desktop's conveniences on the real window: keys, files dropped on it,
// recent quests, names for screen readers.
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include "PlayerFixture.h"
#include "app/qt/RecentQuestsMenu.h"

namespace {

// Drives the real player window with synthetic key presses, drops and menu signals, then reads the
// results back from the story text, answer labels, window title and recent list. The base fixture
// gives each test its own folder, cleared settings and a new player. A modal dialog or a "Далее"
// wait holds up the call that opened it, so its handler has to be queued before the key, click or
// drop that leads there. The member functions wrap the steps that several tests share.
class Desktop : public QtWindowTest {
protected:
  QWidget* Window() const { return App->Platform.MainWidget(); }
  QTextEdit* StoryBox() const { return Widget<QTextEdit>("StoryBox"); }
  void SendKey(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(target, key, modifiers);
  }
  void StartCrossroads() {
    Load(SaveCrossroadsQuest());
    Start("Лена");
  }

  // A drag of the given files over the window and, when it is taken, the drop.
  bool Drop(const QList<QUrl>& urls, QWidget* target = nullptr) {
    target = target != nullptr ? target : Window();
    QMimeData data;
    data.setUrls(urls);
    const QPoint at = target->rect().center();
    // The event keeps only a pointer to the mime data, so data has to outlive both events.
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    // Qt delivers a drop only where the drag was accepted on entering, so a refused enter ends
    // here as false and no drop is sent.
    if (!enter.isAccepted()) {
      return false;
    }
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted();
  }

  QStringList RecentMenuTexts() const {
    QStringList texts;
    QMenu* menu = Widget<QMenu>("RecentQuestsMenu");
    // Emitting the signal by hand lets whatever is connected to it fill the menu, without a popup
    // opening and holding up the test.
    emit menu->aboutToShow();
    for (QAction* action : menu->actions()) {
      // The file path is read from the action's data, so the wording of the visible label does not
      // matter.
      texts << action->data().toString();
    }
    return texts;
  }
};

} // namespace

TEST_F(Desktop, ControlOAndControlNLoadAndStartThroughTheirDialogs) {
  const std::string file = SaveCrossroadsQuest();
  OnNextModal([file](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    ChooseFile(dialog, file);
  });
  SendKey(StoryBox(), Qt::Key_O, Qt::ControlModifier);
  ASSERT_EQ(Story(), "Квест загружен. Можно начинать играть.");
  // Digits typed in the name box are the name, not answers.
  OnNextModal([this](QWidget* modal) {
    auto* dialog = qobject_cast<QInputDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    QTest::keyClicks(dialog->findChild<QLineEdit*>(), "12");
    // Queued before the accept below, because accepting the name is what brings up the description
    // box.
    OnNextModal([this](QWidget* box) {
      Description = qobject_cast<QMessageBox*>(box)->text();
      qobject_cast<QDialog*>(box)->accept();
    });
    dialog->accept();
  });
  // Sent to a button this time, so the shortcut has to work outside the story box too.
  SendKey(Widget<QPushButton>("LoadButton"), Qt::Key_N, Qt::ControlModifier);
  EXPECT_EQ(Description, "Привет, 12.");
  EXPECT_EQ(Story(), "Перекрёсток.");
}

TEST_F(Desktop, ArrowsMoveTheHighlightAndEnterTakesIt) {
  StartCrossroads();
  SendKey(StoryBox(), Qt::Key_Down); // past the closed answer
  EXPECT_TRUE(Answer(3)->font().underline());
  EXPECT_FALSE(Answer(1)->font().underline());
  EXPECT_EQ(Answer(3)->palette().color(QPalette::Active, QPalette::WindowText), QColor(0, 0, 128));
  SendKey(StoryBox(), Qt::Key_Up);
  // From 3 the first Up skips closed answer 2 and reaches 1; the second wraps round from the top
  // to 3.
  SendKey(StoryBox(), Qt::Key_Up);
  EXPECT_TRUE(Answer(3)->font().underline());
  SendKey(StoryBox(), Qt::Key_Return);
  EXPECT_EQ(Story(), "Правая дорога.");
}

TEST_F(Desktop, DigitsTakeOpenAnswersOnly) {
  StartCrossroads();
  SendKey(StoryBox(), Qt::Key_2); // closed
  SendKey(StoryBox(), Qt::Key_7); // none
  EXPECT_EQ(Story(), "Перекрёсток.");
  SendKey(StoryBox(), Qt::Key_3);
  EXPECT_EQ(Story(), "Правая дорога.");
}

TEST_F(Desktop, SpaceOnAFocusedButtonTakesTheAnswerNotTheButton) {
  StartCrossroads();
  QPushButton* load = Widget<QPushButton>("LoadButton");
  load->setFocus();
  // "Далее" waits; Enter takes it from there.
  QString waiting;
  // Space takes highlighted answer 1, whose result text then waits inside the SendKey call below.
  // Only work queued beforehand can read that text and end the wait.
  Later([this, &waiting] {
    waiting = Story();
    SendKey(StoryBox(), Qt::Key_Enter);
  });
  SendKey(load, Qt::Key_Space); // a load dialog would have blocked here
  RunLater();
  EXPECT_EQ(waiting, "Вы идёте налево.");
  EXPECT_EQ(Story(), "Левая дорога.");
}

TEST_F(Desktop, DroppedQuestLoadsAsIfChosen) {
  const std::string file = SaveCrossroadsQuest("dropped.qm");
  // A drag over the story reaches the text box's viewport, a child widget, before the window, so
  // this path is tried as well.
  EXPECT_TRUE(Drop({QUrl::fromLocalFile(QString::fromStdString(file))}, StoryBox()->viewport()));
  EXPECT_EQ(Window()->windowTitle(), QString::fromStdString("Rozez Adored -  < " + file + " >"));
  EXPECT_EQ(Story(), "Квест загружен. Можно начинать играть.");
  EXPECT_TRUE(std::filesystem::exists(Folder / "path.cfg"));
}

TEST_F(Desktop, DropsOtherThanOneQuestFileAreRefused) {
  const QUrl quest = QUrl::fromLocalFile(QString::fromStdString(SaveCrossroadsQuest("two.qm")));
  // One case for each ground of refusal: a name that is not a quest's, two files at once, and a
  // quest name that is not a local file.
  const QList<QList<QUrl>> refused = {
      {QUrl::fromLocalFile(QStringLiteral("/tmp/notes.txt"))},
      {quest, quest},
      {QUrl(QStringLiteral("https://example.org/far.qm"))},
  };
  for (const QList<QUrl>& urls : refused) {
    EXPECT_FALSE(Drop(urls)) << urls.first().toString().toStdString();
  }
  EXPECT_EQ(Story(), "Сначала загрузите квест.");
}

TEST_F(Desktop, DroppedBrokenFileIsReportedAndChangesNothing) {
  StartCrossroads();
  const std::string broken = (Folder / "broken.qm").string();
  FILE* out = std::fopen(broken.c_str(), "wb");
  std::fputs("xx", out);
  std::fclose(out);
  QString error;
  AcceptNextMessageBox(error);
  // The drop itself counts as taken even though loading fails: the name is acceptable, and the bad
  // content shows only when the file is read.
  EXPECT_TRUE(Drop({QUrl::fromLocalFile(QString::fromStdString(broken))}));
  EXPECT_TRUE(error.contains("broken.qm"));
  EXPECT_EQ(Story(), "Перекрёсток.");
  EXPECT_TRUE(Widget<QPushButton>("StartButton")->isVisible());
}

TEST_F(Desktop, RecentQuestsAreListedKeptAndOpened) {
  EXPECT_FALSE(Widget<QToolButton>("RecentQuestsButton")->isVisible());
  const std::string first = SaveCrossroadsQuest("first.qm");
  const std::string second = SaveCrossroadsQuest("second.qm");
  Load(first);
  Load(second);
  EXPECT_TRUE(Widget<QToolButton>("RecentQuestsButton")->isVisible());
  EXPECT_EQ(RecentMenuTexts(),
            QStringList({QString::fromStdString(second), QString::fromStdString(first)}));

  // Kept for the next run; a quest that has gone meanwhile is dropped.
  App.reset();
  std::filesystem::remove(second);
  App = std::make_unique<Player>(LoadTestMessages);
  // An assertion that stops the test, since first() below needs a list that is not empty.
  ASSERT_EQ(RecentMenuTexts(), QStringList({QString::fromStdString(first)}));
  Widget<QMenu>("RecentQuestsMenu")->actions().first()->trigger();
  EXPECT_EQ(Window()->windowTitle(), QString::fromStdString("Rozez Adored -  < " + first + " >"));
  EXPECT_EQ(Story(), "Квест загружен. Можно начинать играть.");
}

TEST_F(Desktop, QuestThatFailsToLoadIsNotRemembered) {
  const std::string broken = (Folder / "broken.qm").string();
  FILE* out = std::fopen(broken.c_str(), "wb");
  std::fputs("xx", out);
  std::fclose(out);
  // The failure message is modal, so its dismissal is queued before the quest is opened.
  OnNextModal([](QWidget* modal) { qobject_cast<QDialog*>(modal)->accept(); });
  App->OpenAsIfChosen(broken);
  EXPECT_TRUE(RecentMenuTexts().isEmpty());
}

TEST_F(Desktop, ScreenReadersGetNamesForTheStoryThePanelAndEveryAnswer) {
  StartCrossroads();
  EXPECT_EQ(StoryBox()->accessibleName(), "История");
  EXPECT_FALSE(StoryBox()->accessibleDescription().isEmpty());
  QLabel* panel = Widget<QLabel>("ParameterPanel");
  EXPECT_EQ(panel->accessibleName(), "Параметры");
  EXPECT_EQ(panel->accessibleDescription(), "Сила: 0\n"); // one line per parameter
  EXPECT_EQ(Answer(1)->accessibleName(), "Ответ 1: Налево");
  EXPECT_EQ(Answer(3)->accessibleName(), "Ответ 3: Направо");
  EXPECT_TRUE(Answer(3)->accessibleDescription().contains("3"));
  EXPECT_EQ(Widget<QPushButton>("LoadButton")->accessibleName(), "Загрузить квест");
  // The names follow the answers as they change.
  SendKey(StoryBox(), Qt::Key_3);
  // Label 1 read "Налево" before; taking answer 3 leads to a place whose first answer is "Назад",
  // and the same label must be renamed.
  EXPECT_EQ(Answer(1)->accessibleName(), "Ответ 1: Назад");
}
