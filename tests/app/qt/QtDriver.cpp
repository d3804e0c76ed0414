/*
 * Sends QTest mouse clicks and moves to the centre of a widget.
 */
#include "QtDriver.h"

#include <QTest>

void ClickWidget(QWidget* widget) {
  QTest::mouseClick(widget, Qt::LeftButton);
}

void HoverWidget(QWidget* widget) {
  QTest::mouseMove(widget, widget->rect().center());
}
