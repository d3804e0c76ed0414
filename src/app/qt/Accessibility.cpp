/*
 * Gives the window's controls the texts a screen reader speaks. The fixed names are set once, and
 * the answers get theirs from the captions they already carry. A callback left on the platform
 * then runs whenever a label's caption is set, and rewrites the text of the parameter panel or of
 * the matching answer.
 */
#include "app/qt/Accessibility.h"

#include <QLabel>
#include <QWidget>

#include "app/PlayerWindow.h"
#include "app/qt/QtPlatform.h"

namespace {

// WidgetOf gives null for a control it has no widget for; such a control is skipped.
void Describe(QWidget* widget, const QString& name, const QString& description) {
  if (widget != nullptr) {
    widget->setAccessibleName(name);
    widget->setAccessibleDescription(description);
  }
}

// "- Открыть дверь" on label 3 reads "Ответ 3: Открыть дверь".
void DescribeAnswer(QWidget* label, int number, const std::string& caption) {
  // Only the leading dash goes: "- a - b" is read as "a - b".
  QString text = ToQString(caption);
  if (text.startsWith(QStringLiteral("- "))) {
    text.remove(0, 2);
  }
  text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
  // The caption is filled in last, so a "%1" inside a quest's text is not taken for a placeholder.
  Describe(label, QStringLiteral("Ответ %1: %2").arg(number).arg(text),
           QStringLiteral("Выбор ответа: щелчок или клавиша %1").arg(number));
}

} // namespace

void DescribeForScreenReaders(QtPlatform& Platform, PlayerWindow& Form) {
  Describe(Platform.WidgetOf(Form.Controls().StoryBox), QStringLiteral("История"),
           QStringLiteral("Текст квеста: что происходит сейчас"));
  Describe(Platform.WidgetOf(Form.Controls().ParameterPanel), QStringLiteral("Параметры"),
           QString());
  Describe(Platform.WidgetOf(Form.Controls().AnswerBox), QStringLiteral("Ответы"),
           QStringLiteral("Клавиши 1–8 выбирают ответ, стрелки и Enter тоже"));
  Describe(Platform.WidgetOf(Form.Controls().LoadButton), QStringLiteral("Загрузить квест"),
           QStringLiteral("Ctrl+O"));
  Describe(Platform.WidgetOf(Form.Controls().StartButton), QStringLiteral("Начать игру"),
           QStringLiteral("Ctrl+N"));
  Describe(Platform.WidgetOf(Form.Controls().BackButton), QStringLiteral("Вернуться назад"),
           QStringLiteral("Backspace"));
  for (int k = 1; k <= PlayerWindow::MaxAnswers; ++k) {
    DescribeAnswer(Platform.WidgetOf(Form.Controls().AnswerLabels[k]), k,
                   Form.Controls().AnswerLabels[k]->Caption());
  }

  QWidget* panel = Platform.WidgetOf(Form.Controls().ParameterPanel);
  // One slot more than there are answers, so the index is the answer's number; slot 0 stays null.
  std::array<QWidget*, PlayerWindow::MaxAnswers + 1> answers{};
  for (int k = 1; k <= PlayerWindow::MaxAnswers; ++k) {
    answers[k] = Platform.WidgetOf(Form.Controls().AnswerLabels[k]);
  }
  // Captured by value, because the callback outlives these locals.
  Platform.OnLabelCaptionSet = [panel, answers](QWidget* label, const std::string& caption) {
    if (label == panel) {
      // Read as the panel shows it: one line per parameter.
      QString text = ToQString(caption);
      text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
      label->setAccessibleDescription(text);
      return;
    }
    for (int k = 1; k <= PlayerWindow::MaxAnswers; ++k) {
      if (label == answers[k]) {
        DescribeAnswer(label, k, caption);
      }
    }
  };
}
