#include "app/qt/GameMenu.h"

#include <QAction>
#include <QFileDialog>
#include <QMenu>
#include <QToolButton>

#include "app/qt/QtPlatform.h"
#include "app/qt/StoryLogWindow.h"
#include "play/PlayForm.h"

namespace {

const QString SaveFilter = QStringLiteral("Сохранённая игра (*.save)");

} // namespace

TGameMenu::TGameMenu(TQtPlatform& Platform, TForm6& Form, TStoryLogWindow& StoryLog)
    : QObject(Platform.MainWidget()), Platform(Platform), Form(Form), StoryLog(StoryLog) {
  QWidget* window = Platform.MainWidget();
  // Right of the start button, as tall as the picture buttons.
  Button = new QToolButton(window);
  Button->setObjectName(QStringLiteral("GameMenuButton"));
  Button->setGeometry(196, 5, 80, 33);
  Button->setText(QStringLiteral("Игра"));
  Button->setToolTip(QStringLiteral("Сохранить, восстановить, журнал"));
  Button->setAccessibleName(QStringLiteral("Меню игры"));
  Button->setPopupMode(QToolButton::InstantPopup);
  Button->setFocusPolicy(Qt::NoFocus);
  Menu = new QMenu(Button);
  Menu->setObjectName(QStringLiteral("GameMenu"));
  Button->setMenu(Menu);
  createActions();
  connect(Menu, &QMenu::aboutToShow, this, &TGameMenu::UpdateActions);
}

void TGameMenu::createActions() {
  QWidget* window = Platform.MainWidget();
  SaveAction = Menu->addAction(QStringLiteral("Сохранить игру…"));
  SaveAction->setObjectName(QStringLiteral("SaveGameAction"));
  SaveAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  connect(SaveAction, &QAction::triggered, this, &TGameMenu::SaveGame);

  RestoreAction = Menu->addAction(QStringLiteral("Восстановить игру…"));
  RestoreAction->setObjectName(QStringLiteral("RestoreGameAction"));
  RestoreAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
  connect(RestoreAction, &QAction::triggered, this, &TGameMenu::RestoreGame);

  Menu->addSeparator();
  StoryLogAction = Menu->addAction(QStringLiteral("Журнал истории"));
  StoryLogAction->setObjectName(QStringLiteral("StoryLogAction"));
  StoryLogAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
  connect(StoryLogAction, &QAction::triggered, &StoryLog, &TStoryLogWindow::Open);

  // The shortcuts work with the menu closed too.
  window->addActions({SaveAction, RestoreAction, StoryLogAction});
}

// Saving needs a game; restoring needs the quest it was saved from.
void TGameMenu::UpdateActions() {
  SaveAction->setEnabled(Form.GameActive());
  RestoreAction->setEnabled(Form.QuestFingerprint != 0);
}

void TGameMenu::SaveGame() {
  if (!Form.GameActive()) {
    return;
  }
  const QString file = ChooseSaveFile(true);
  if (!file.isEmpty()) {
    const std::string name = FromQString(file);
    Platform.Deliver([this, name] { Form.SaveGameCommand(name); });
  }
}

void TGameMenu::RestoreGame() {
  if (Form.QuestFingerprint == 0) {
    return;
  }
  const QString file = ChooseSaveFile(false);
  if (!file.isEmpty()) {
    const std::string name = FromQString(file);
    Platform.Deliver([this, name] { Form.RestoreGameCommand(name); });
  }
}

QString TGameMenu::ChooseSaveFile(bool ForWriting) {
  QFileDialog dialog(Platform.MainWidget(), ForWriting ? QStringLiteral("Сохранить игру")
                                                       : QStringLiteral("Восстановить игру"));
  dialog.setObjectName(ForWriting ? QStringLiteral("SaveGameDialog")
                                  : QStringLiteral("RestoreGameDialog"));
  dialog.setAcceptMode(ForWriting ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(ForWriting ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  dialog.setNameFilters({SaveFilter});
  dialog.setDefaultSuffix(QStringLiteral("save"));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
    return QString();
  }
  return dialog.selectedFiles().first();
}
