#pragma once
// Plays the user against real widgets: answers the modal dialogs the code
// under test opens, and clicks or hovers widgets as the mouse would.
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>
#include <functional>

// Runs action on the next modal dialog as soon as it is open. The action
// must close the dialog (accept or reject it).
inline void OnNextModal(std::function<void(QWidget*)> action) {
  auto* timer = new QTimer;
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [timer, action] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      timer->stop();
      timer->deleteLater();
      action(modal);
    }
  });
  timer->start();
}

// Accepts the next message box and keeps its text in Text.
inline void AcceptNextMessageBox(QString& Text) {
  OnNextModal([&Text](QWidget* modal) {
    Text = qobject_cast<QMessageBox*>(modal)->text();
    qobject_cast<QDialog*>(modal)->accept();
  });
}

// Runs action once the event loop gets to it.
inline void Later(std::function<void()> action) {
  QTimer::singleShot(0, action);
}

// Lets the event loop run what Later queued (and what that queued), as the
// window's loop would once the event under way is done: a user acting on
// the screen a click left, such as a continue wait.
inline void RunLater() {
  for (int round = 0; round < 4; ++round) {
    QApplication::processEvents();
  }
}

void ClickWidget(QWidget* widget);
void HoverWidget(QWidget* widget);
