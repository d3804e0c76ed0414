// rozez-adored [QUEST.qm]: the desktop player.
#include <QApplication>

#include "app/qt/Player.h"
#include "support/MessageText.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Rozez Adored"));
  QStringList arguments = QApplication::arguments();
  arguments.removeFirst();
  return RunPlayer(arguments, [] { LoadMessageTexts(); });
}
