// Step back, save and restore, autosave and the story log on the real
// window.
#include <QMenu>
#include <QSaveFile>
#include <QTest>
#include <QToolButton>
#include <fstream>

#include "PlayerFixture.h"
#include "app/qt/GameMenu.h"
#include "app/qt/StoryLogWindow.h"

namespace {

// An answer that leads through an automatic path, and the end of the game.
std::string SaveChainQuest() {
  QuestBuilder q;
  q.ActivateParameter(1, 0, 100, 5, u"Золото: <>");
  q.Start(1, u"Начало, золото [p1].");
  q.AddLocation(2, u"Коридор.");
  q.AddLocation(3, u"Зал.");
  q.Success(4, u"Победа.");
  q.AddPath(1, 2, u"Вперёд").Deltas[1].Amount = 10;
  q.AddPath(2, 3, u"").Deltas[1].Amount = -3; // taken by itself
  q.AddPath(3, 4, u"Выход");
  for (int32_t j = 1; j <= q.Game().PathCount; ++j) { // gold is no gate here
    q.Game().Paths[j]->Deltas[1].GateMin = 0;
    q.Game().Paths[j]->Deltas[1].GateMax = 100;
  }
  return q.Save("chain.qm");
}

class GameMenuTest : public QtWindowTest {
protected:
  QPushButton* BackButton() const { return Widget<QPushButton>("BackButton"); }
  QTextEdit* StoryBox() const { return Widget<QTextEdit>("StoryBox"); }
  // The panel's text as its screen-reader description gives it.
  QString PanelText() const { return Widget<QLabel>("ParameterPanel")->accessibleDescription(); }

  void SaveGameTo(const std::string& file) {
    ChooseInNextFileDialog(file);
    App->PlayMenu->SaveAction->trigger();
  }
  // The message shown by the restore, empty when there was none.
  QString RestoreGameFrom(const std::string& file) {
    QString message;
    ChooseInNextFileDialog(file);
    // Watches for a message box only while the restore runs, so that it can
    // never take a dialog of a later step.
    QTimer watcher;
    watcher.setInterval(5);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box != nullptr) {
        watcher.stop();
        message = box->text();
        box->accept();
      }
    });
    watcher.start();
    App->PlayMenu->RestoreAction->trigger();
    return message;
  }
  // Loads the quest; the question about its autosave gets answer, and a
  // new game started by it gets the name Name.
  QString LoadAnswering(const std::string& file, QMessageBox::StandardButton answer,
                        const QString& name = QString()) {
    QString question;
    OnNextModal([this, file, answer, name, &question](QWidget* modal) {
      auto* dialog = qobject_cast<QFileDialog*>(modal);
      ASSERT_NE(dialog, nullptr);
      OnNextModal([this, answer, name, &question](QWidget* box) {
        auto* message = qobject_cast<QMessageBox*>(box);
        ASSERT_NE(message, nullptr);
        question = message->text();
        if (!name.isEmpty()) {
          AnswerNameAndDescription(name);
        }
        message->button(answer)->click();
      });
      ChooseFile(dialog, file);
    });
    ClickWidget(Widget<QPushButton>("LoadButton"));
    return question;
  }
  // Plays answer 1 of the door quest through its continue wait.
  void OpenTheDoor() {
    Later([this] { ClickWidget(Answer(1)); });
    ClickWidget(Answer(1));
    RunLater();
  }
  std::string FileText(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

} // namespace

TEST_F(GameMenuTest, StepBackUndoesAnAutomaticChainAndTheEndOfTheGame) {
  Load(SaveChainQuest());
  Start("Лена");
  EXPECT_FALSE(BackButton()->isVisible() && BackButton()->isEnabled());
  QString waiting;
  Later([this, &waiting] {
    waiting = Story(); // the corridor's text waits before the path goes on
    ClickWidget(Answer(1));
  });
  ClickWidget(Answer(1));
  RunLater();
  ASSERT_EQ(waiting, "Коридор.");
  ASSERT_EQ(Story(), "Зал.");
  EXPECT_EQ(PanelText(), "Золото: 12\n");
  ClickWidget(Answer(1));
  ASSERT_TRUE(Story().contains("Победа."));
  // From the end back to the last screen with answers, by key.
  QTest::keyClick(StoryBox(), Qt::Key_Backspace);
  EXPECT_EQ(Story(), "Зал.");
  EXPECT_EQ(Answer(1)->text(), "- Выход");
  // Over the automatic path back to the start, by the button.
  ClickWidget(BackButton());
  EXPECT_EQ(Story(), "Начало, золото 5.");
  EXPECT_EQ(StoryColourAt(15), QColor(0, 0, 255));
  EXPECT_EQ(StoryColourAt(14), QColor(Qt::black));
  EXPECT_EQ(PanelText(), "Золото: 5\n");
  EXPECT_EQ(Answer(1)->text(), "- Вперёд");
  EXPECT_FALSE(BackButton()->isVisible() && BackButton()->isEnabled());
}

TEST_F(GameMenuTest, SavedGameIsRestoredWithItsScreen) {
  Load(SaveDoorQuest());
  Start("Лена");
  const std::string save = (Folder / "door.save").string();
  SaveGameTo(save);
  ASSERT_TRUE(std::filesystem::exists(save));
  OpenTheDoor();
  ASSERT_EQ(Story(), "За дверью темно.");
  EXPECT_EQ(RestoreGameFrom(save), "");
  EXPECT_EQ(Story(), "Вы у двери. Ключей: 1.");
  EXPECT_EQ(StoryColourAt(20), QColor(0, 0, 255));
  EXPECT_EQ(Answer(1)->text(), "- Открыть дверь");
  EXPECT_FALSE(Answer(2)->isEnabled());
}

TEST_F(GameMenuTest, RefusedRestoresAreShownAndLeaveTheGameAsItWas) {
  // A save of another quest, a save cut short, and bytes that are no save.
  Load(SaveCrossroadsQuest("other.qm"));
  Start("Лена");
  const std::string otherQuest = (Folder / "other.save").string();
  SaveGameTo(otherQuest);
  Load(SaveDoorQuest());
  Start("Лена");
  const std::string own = (Folder / "own.save").string();
  SaveGameTo(own);
  const std::string bytes = FileText(own);
  const std::string cut = (Folder / "cut.save").string();
  std::ofstream(cut, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
  const std::string junk = (Folder / "junk.save").string();
  std::ofstream(junk, std::ios::binary) << "RZADSAVE but not really";
  OpenTheDoor();
  ASSERT_EQ(Story(), "За дверью темно.");

  const struct {
    std::string File;
    const char* Says;
  } refused[] = {{otherQuest, "wrong quest"}, {cut, "cut.save"}, {junk, "junk.save"}};
  for (const auto& c : refused) {
    EXPECT_TRUE(RestoreGameFrom(c.File).contains(c.Says)) << c.File;
    EXPECT_EQ(Story(), "За дверью темно.") << c.File;
    EXPECT_EQ(Answer(1)->text(), "- Назад") << c.File;
  }
}

TEST_F(GameMenuTest, AutosavedGameContinuesOrStartsAfresh) {
  const std::string quest = SaveCrossroadsQuest("autosaved.qm");
  Load(quest);
  Start("Лена");
  ClickWidget(Answer(3));
  ASSERT_EQ(Story(), "Правая дорога.");
  // Next run, continued.
  App.reset();
  App = std::make_unique<Player>(LoadTestMessages);
  EXPECT_FALSE(LoadAnswering(quest, QMessageBox::Yes).isEmpty());
  EXPECT_EQ(Story(), "Правая дорога.");
  EXPECT_EQ(Answer(1)->text(), "- Назад");
  // Next run, afresh: "Нет" starts a new game, name first.
  App.reset();
  App = std::make_unique<Player>(LoadTestMessages);
  EXPECT_FALSE(LoadAnswering(quest, QMessageBox::No, "Оля").isEmpty());
  EXPECT_EQ(Description, "Привет, Оля.");
  EXPECT_EQ(Story(), "Перекрёсток.");
}

TEST_F(GameMenuTest, StoryLogShowsEveryTextWithItsBlueValuesTheAnswersChosenAndFollowsTheGame) {
  Load(SaveDoorQuest());
  Start("Лена");
  App->PlayMenu->StoryLogAction->trigger();
  StoryLogWindow& log = *App->StoryLog;
  ASSERT_TRUE(log.isVisible());
  EXPECT_EQ(log.View->toPlainText(), "Вы у двери. Ключей: 1.");
  QTextCursor cursor(log.View->document());
  cursor.setPosition(21); // the value 1
  EXPECT_EQ(cursor.charFormat().foreground().color(), QColor(0, 0, 255));
  cursor.setPosition(20);
  EXPECT_NE(cursor.charFormat().foreground().color(), QColor(0, 0, 255));

  OpenTheDoor();
  EXPECT_EQ(log.View->toPlainText(),
            "Вы у двери. Ключей: 1.\n\n> Открыть дверь\n\nДверь скрипит.\n\nЗа дверью темно.");
  // The chosen answer stands apart in italics; the texts do not.
  cursor.setPosition(26);
  EXPECT_TRUE(cursor.charFormat().fontItalic());
  cursor.setPosition(44);
  EXPECT_FALSE(cursor.charFormat().fontItalic());
  ClickWidget(BackButton());
  EXPECT_EQ(log.View->toPlainText(), "Вы у двери. Ключей: 1.");
}

TEST_F(GameMenuTest, StoryLogIsSavedAsTextAndAFailedSaveIsShown) {
  Load(SaveDoorQuest());
  Start("Лена");
  OpenTheDoor();
  const std::string text = (Folder / "log.txt").string();
  ChooseInNextFileDialog(text);
  ClickWidget(App->StoryLog->SaveButton);
  EXPECT_EQ(FileText(text), App->Form->StoryLogText());
  EXPECT_NE(FileText(text).find("Дверь скрипит."), std::string::npos);

  QString shown;
  AcceptNextMessageBox(shown);
  EXPECT_FALSE(App->StoryLog->SaveAsText(QStringLiteral("/nonexistent-folder/log.txt")));
  EXPECT_TRUE(shown.contains("/nonexistent-folder/log.txt"));
}
