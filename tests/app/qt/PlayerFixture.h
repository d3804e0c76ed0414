#pragma once
// The desktop player on real widgets, with a working directory of its own
// (the window writes "path.cfg" there), and the user's steps through the
// real dialogs.
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTextEdit>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

#include "QtDriver.h"
#include "app/CrossroadsQuest.h"
#include "app/PlayerWindow.h"
#include "app/qt/Player.h"
#include "app/qt/RecentQuestsMenu.h"
#include "quest/QuestBuilder.h"
#include "support/MessageText.h"

inline void LoadTestMessages() {
  LoadMessageTextsFrom(std::string(ROZEZ_BIN_DIR) + "/messages_cfg.txt");
}

// A door and a window: the door's result text makes the next text wait for
// "Далее"; the window is shown but closed (its gate on parameter 1 fails).
inline std::string SaveDoorQuest() {
  QuestBuilder quest;
  quest.Game().QuestDescription.Text = u"Здравствуй, <Ranger>!";
  quest.Game().Ranger.Text = u"Путник";
  quest.ActivateParameter(1, 0, 1, 1, u"Ключей: <>");
  quest.Start(1, u"Вы у двери. Ключей: [p1].");
  quest.AddLocation(2, u"За дверью темно.");
  quest.Success(3, u"Свобода.");
  quest.AddPath(1, 2, u"Открыть дверь", u"Дверь скрипит.").PassLimit = 0;
  Path& window = quest.AddPath(1, 3, u"Вылезти в окно");
  window.AlwaysShow = 1;
  window.Deltas[1].GateMin = 2;
  quest.AddPath(2, 1, u"Назад").PassLimit = 0;
  return quest.Save("door.qm");
}

// The crossroads, greeting the player by name.
inline std::string SaveCrossroadsQuest(const std::string& name = "crossroads.qm") {
  QuestBuilder q = CrossroadsQuest();
  q.Game().QuestDescription.Text = u"Привет, <Ranger>.";
  return q.Save(name);
}

class QtWindowTest : public ::testing::Test {
protected:
  QtWindowTest() {
    // "path.cfg" is written to the working directory: one of our own.
    Folder = std::filesystem::temp_directory_path() /
             ("rozez-window-" + std::to_string(getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(Folder);
    Previous = std::filesystem::current_path();
    std::filesystem::current_path(Folder);
    // Nothing remembered from another test: recent quests, autosaved games.
    PlayerSettings().clear();
    std::filesystem::remove_all(std::filesystem::path(PlayerWindow::AutosavePath(1)).parent_path());
    App = std::make_unique<Player>(LoadTestMessages);
  }
  ~QtWindowTest() override {
    App.reset();
    std::filesystem::current_path(Previous);
    std::filesystem::remove_all(Folder);
  }

  template <class T> T* Widget(const char* name) const {
    T* widget = App->Platform.MainWidget()->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }
  QLabel* Answer(int k) const {
    return Widget<QLabel>(("AnswerLabel" + std::to_string(k)).c_str());
  }
  QString Story() const { return Widget<QTextEdit>("StoryBox")->toPlainText(); }
  QColor StoryColourAt(int position) const {
    QTextCursor cursor(Widget<QTextEdit>("StoryBox")->document());
    cursor.setPosition(position + 1);
    return cursor.charFormat().foreground().color();
  }

  // The next file dialog chooses file.
  // Chooses File in an open file dialog and accepts it. The name is typed
  // as well as selected: a selection waits for the dialog's own reading of
  // the folder, which on a fast machine may not be done yet, and its accept
  // would then refuse and leave the dialog open.
  static void ChooseFile(QFileDialog* dialog, const std::string& file) {
    dialog->selectFile(QString::fromStdString(file));
    if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
      name->setText(QString::fromStdString(file));
    }
    static_cast<QDialog*>(dialog)->accept(); // the file dialog's own accept checks the choice
  }

  static void ChooseInNextFileDialog(const std::string& file) {
    OnNextModal([file](QWidget* modal) {
      auto* dialog = qobject_cast<QFileDialog*>(modal);
      ASSERT_NE(dialog, nullptr);
      ChooseFile(dialog, file);
    });
  }

  // The load command with the file chosen in the real dialog.
  void Load(const std::string& file) {
    ChooseInNextFileDialog(file);
    ClickWidget(Widget<QPushButton>("LoadButton"));
  }

  // Answers the name box, then reads and closes the quest description.
  void AnswerNameAndDescription(const QString& name) {
    OnNextModal([this, name](QWidget* modal) {
      auto* dialog = qobject_cast<QInputDialog*>(modal);
      ASSERT_NE(dialog, nullptr);
      dialog->setTextValue(name);
      dialog->accept();
      AcceptNextMessageBox(Description);
    });
  }

  void Start(const QString& name) {
    AnswerNameAndDescription(name);
    ClickWidget(Widget<QPushButton>("StartButton"));
  }

  std::filesystem::path Folder;
  std::filesystem::path Previous;
  std::unique_ptr<Player> App;
  QString Description;
};
