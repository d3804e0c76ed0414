#include "app/qt/StoryLogWindow.h"

#include <QAction>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

#include "app/PlayerWindow.h"
#include "app/qt/QtPlatform.h"

StoryLogWindow::StoryLogWindow(QtPlatform& Platform, PlayerWindow& Form)
    : QWidget(Platform.MainWidget(), Qt::Window), Platform(Platform), Form(Form) {
  setObjectName(QStringLiteral("StoryLogWindow"));
  setWindowTitle(QStringLiteral("Журнал — Rozez Adored"));
  resize(420, 540);
  createWidgets();
  // Escape closes the log, as it closes a dialog.
  auto* close = new QAction(this);
  close->setShortcut(QKeySequence(Qt::Key_Escape));
  close->setShortcutContext(Qt::WindowShortcut);
  connect(close, &QAction::triggered, this, &QWidget::close);
  addAction(close);
}

void StoryLogWindow::createWidgets() {
  View = new QTextEdit(this);
  View->setObjectName(QStringLiteral("StoryLogView"));
  View->setReadOnly(true);
  View->setAcceptRichText(false);
  View->setUndoRedoEnabled(false);
  View->setAccessibleName(QStringLiteral("Журнал истории"));
  View->setAccessibleDescription(QStringLiteral("Все тексты игры по порядку"));
  SaveButton = new QPushButton(QStringLiteral("Сохранить как текст…"), this);
  SaveButton->setObjectName(QStringLiteral("SaveStoryLogButton"));
  connect(SaveButton, &QPushButton::clicked, this, &StoryLogWindow::ChooseFileAndSave);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(SaveButton);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(View);
  layout->addLayout(buttons);
}

void StoryLogWindow::Open() {
  if (!Placed) {
    PlaceBesideTheGame();
    Placed = true;
  }
  show();
  raise();
  activateWindow();
}

// Right of the game where the screen has room, else left of it, else as
// near as the screen allows; always wholly on the game's screen.
void StoryLogWindow::PlaceBesideTheGame() {
  QWidget* game = Platform.MainWidget();
  const QRect frame = game->frameGeometry();
  QScreen* screen = game->screen() != nullptr ? game->screen() : QGuiApplication::primaryScreen();
  if (screen == nullptr) {
    move(frame.topRight() + QPoint(8, 0));
    return;
  }
  const QRect room = screen->availableGeometry();
  // The frame adds a title bar and borders around the size asked for, as
  // much as it adds to the game's window (this one is not shown yet).
  const QSize decoration = frame.size() - game->size();
  resize(std::min(width(), room.width() - decoration.width()),
         std::min(height(), room.height() - decoration.height()));
  const QSize size = this->size() + decoration;
  QPoint at(frame.right() + 9, frame.top());
  if (at.x() + size.width() > room.right() + 1) {
    at.setX(frame.left() - 8 - size.width());
  }
  if (at.x() < room.left()) {
    at.setX(room.right() + 1 - size.width());
  }
  at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() + 1 - size.width())));
  at.setY(std::clamp(at.y(), room.top(), std::max(room.top(), room.bottom() + 1 - size.height())));
  move(at);
}

void StoryLogWindow::LogChanged() {
  if (isVisible()) {
    Redraw();
  }
}

void StoryLogWindow::ColoursChanged() {
  View->clear();
  Shown.clear();
  LogChanged();
}

void StoryLogWindow::showEvent(QShowEvent* event) {
  Redraw();
  QWidget::showEvent(event);
}

// As the game goes on the log only grows, so new texts are appended; a step
// back, a restore or a new game changes what was there, and the view is
// drawn afresh.
void StoryLogWindow::Redraw() {
  const std::vector<StoryText>& log = Form.StoryLog();
  const bool grows =
      log.size() >= Shown.size() && std::equal(Shown.begin(), Shown.end(), log.begin());
  if (!grows) {
    View->clear();
    Shown.clear();
  }
  for (size_t i = Shown.size(); i < log.size(); ++i) {
    Append(log[i]);
    Shown.push_back(log[i]);
  }
}

// One text, a blank line after the one before, its blue spans blue, a
// chosen answer in italics. Spans
// count UTF-16 units of the text, where "\r\n" is two units but one break.
void StoryLogWindow::Append(const StoryText& Entry) {
  const std::u16string& text = Entry.Text;
  std::vector<int> position(text.size() + 1, 0);
  QString shown;
  int at = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    position[i] = at;
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
      continue;
    }
    shown.append(text[i] == u'\r' ? QChar(u'\n') : QChar(text[i]));
    ++at;
  }
  position[text.size()] = at;

  QTextCursor cursor(View->document());
  cursor.movePosition(QTextCursor::End);
  if (!Shown.empty()) {
    cursor.insertText(QStringLiteral("\n\n"), QTextCharFormat());
  }
  const int base = cursor.position();
  // A chosen answer stands apart from the texts around it.
  QTextCharFormat format;
  format.setFontItalic(Entry.Answer);
  cursor.insertText(shown, format);
  QTextCharFormat blue;
  blue.setForeground(Platform.TextColour(BlueColor));
  const int size = static_cast<int>(text.size());
  for (const auto& [start, length] : Entry.Blue) {
    const int from = std::clamp(start - 1, 0, size);
    const int to = std::clamp(from + std::max(length, 0), from, size);
    if (position[from] == position[to]) {
      continue;
    }
    cursor.setPosition(base + position[from]);
    cursor.setPosition(base + position[to], QTextCursor::KeepAnchor);
    cursor.mergeCharFormat(blue);
  }
}

void StoryLogWindow::ChooseFileAndSave() {
  QFileDialog dialog(this, QStringLiteral("Сохранить журнал"));
  dialog.setObjectName(QStringLiteral("SaveStoryLogDialog"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setNameFilters({QStringLiteral("Текст (*.txt)")});
  dialog.setDefaultSuffix(QStringLiteral("txt"));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
    return;
  }
  SaveAsText(dialog.selectedFiles().first());
}

// Through the player's own writer, like every file it writes: whole or not
// at all, flushed to the disk, beside no planted link.
bool StoryLogWindow::SaveAsText(const QString& FileName) {
  try {
    Form.SaveStoryLog(FromQString(FileName));
    return true;
  } catch (const std::exception& failure) {
    Platform.ShowMessage(FromQString(QStringLiteral("Не удалось сохранить журнал в %1: %2")
                                         .arg(FileName, ToQString(failure.what()))),
                         MessageKind::Error);
    return false;
  }
}
