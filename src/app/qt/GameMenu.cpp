/*
 * Builds a button with a drop-down menu and ties its entries to the window's commands. The
 * constructor creates the button and the menu, then the actions, and has their enabled states
 * refreshed each time the menu is about to open. Saving and restoring check the game's state, ask
 * for a file and hand its name to the window through Platform.Deliver; an empty name ends the
 * command there.
 */
#include "app/qt/GameMenu.h"

#include <QAction>
#include <QFileDialog>
#include <QMenu>
#include <QToolButton>

#include "app/PlayerWindow.h"
#include "app/qt/QtPlatform.h"
#include "app/qt/StoryLogWindow.h"

namespace {

const QString SaveFilter = QStringLiteral("Сохранённая игра (*.save)");

} // namespace

// The main widget is the Qt parent, yet Player also holds this object in a unique_ptr. Player
// destroys it before Platform, so it has left its parent by the time the main widget is deleted.
GameMenu::GameMenu(QtPlatform& Platform, PlayerWindow& Form, StoryLogWindow& StoryLog)
    : QObject(Platform.MainWidget()), Platform(Platform), Form(Form), StoryLog(StoryLog) {
  QWidget* window = Platform.MainWidget();
  // Right of the start button, as tall as the picture buttons.
  MenuButton = new QToolButton(window);
  MenuButton->setObjectName(QStringLiteral("GameMenuButton"));
  // The platform's layout does not know this button, so it keeps this place when the window grows.
  MenuButton->setGeometry(196, 5, 80, 33);
  MenuButton->setText(QStringLiteral("Игра"));
  MenuButton->setToolTip(QStringLiteral("Сохранить, восстановить, журнал, выход"));
  MenuButton->setAccessibleName(QStringLiteral("Меню игры"));
  MenuButton->setPopupMode(QToolButton::InstantPopup);
  // A click must not take the keyboard focus from the control that has it.
  MenuButton->setFocusPolicy(Qt::NoFocus);
  Menu = new QMenu(MenuButton);
  Menu->setObjectName(QStringLiteral("GameMenu"));
  MenuButton->setMenu(Menu);
  createActions();
  connect(Menu, &QMenu::aboutToShow, this, &GameMenu::UpdateActions);
}

void GameMenu::createActions() {
  QWidget* window = Platform.MainWidget();
  SaveAction = Menu->addAction(QStringLiteral("Сохранить игру…"));
  SaveAction->setObjectName(QStringLiteral("SaveGameAction"));
  // Ctrl+O and Ctrl+N are game keys handled by the platform's key filter, so the menu's shortcuts
  // use other letters.
  SaveAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  connect(SaveAction, &QAction::triggered, this, &GameMenu::SaveGame);

  RestoreAction = Menu->addAction(QStringLiteral("Восстановить игру…"));
  RestoreAction->setObjectName(QStringLiteral("RestoreGameAction"));
  RestoreAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
  connect(RestoreAction, &QAction::triggered, this, &GameMenu::RestoreGame);

  Menu->addSeparator();
  StoryLogAction = Menu->addAction(QStringLiteral("Журнал истории"));
  StoryLogAction->setObjectName(QStringLiteral("StoryLogAction"));
  StoryLogAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
  connect(StoryLogAction, &QAction::triggered, &StoryLog, &StoryLogWindow::Open);

  Menu->addSeparator();
  QuitAction = Menu->addAction(QStringLiteral("Выход"));
  QuitAction->setObjectName(QStringLiteral("QuitAction"));
  QuitAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
  // Closing the window ends the program as the close box does, autosave included.
  connect(QuitAction, &QAction::triggered, window, &QWidget::close);

  // The shortcuts work with the menu closed too.
  window->addActions({SaveAction, RestoreAction, StoryLogAction, QuitAction});
}

// Saving needs a game; restoring needs the quest it was saved from.
void GameMenu::UpdateActions() {
  SaveAction->setEnabled(Form.GameActive());
  // A fingerprint of 0 stands for no quest. A running game is not needed, unlike for saving.
  RestoreAction->setEnabled(Form.QuestFingerprint() != 0);
}

void GameMenu::SaveGame() {
  // Checked again here, since a shortcut gets here without the menu opening and refreshing the
  // action.
  if (!Form.GameActive()) {
    return;
  }
  const QString file = ChooseSaveFile(true);
  if (!file.isEmpty()) {
    // The lambda holds its own copy of the name and does not depend on this function's locals.
    const std::string name = FromQString(file);
    Platform.Deliver([this, name] { Form.SaveGameCommand(name); });
  }
}

void GameMenu::RestoreGame() {
  if (Form.QuestFingerprint() == 0) {
    return;
  }
  const QString file = ChooseSaveFile(false);
  if (!file.isEmpty()) {
    const std::string name = FromQString(file);
    Platform.Deliver([this, name] { Form.RestoreGameCommand(name); });
  }
}

QString GameMenu::ChooseSaveFile(bool ForWriting) {
  QFileDialog dialog(Platform.MainWidget(), ForWriting ? QStringLiteral("Сохранить игру")
                                                       : QStringLiteral("Восстановить игру"));
  dialog.setObjectName(ForWriting ? QStringLiteral("SaveGameDialog")
                                  : QStringLiteral("RestoreGameDialog"));
  dialog.setAcceptMode(ForWriting ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  // Saving may name a file that does not exist yet; restoring must pick an existing one.
  dialog.setFileMode(ForWriting ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  dialog.setNameFilters({SaveFilter});
  // A name typed without an extension gets one: "game" becomes "game.save".
  dialog.setDefaultSuffix(QStringLiteral("save"));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
    return QString();
  }
  return dialog.selectedFiles().first();
}
