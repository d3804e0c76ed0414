// rozez-adored [QUEST.qm]: the desktop player.
#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include "app/qt/Player.h"
#include "support/MessageText.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Rozez Adored"));
  QApplication::setDesktopFileName(QStringLiteral("rozez-adored"));
  // The window speaks Russian, so Qt's own dialogs do too where the system
  // has their translation; without it they stay as they are.
  QTranslator dialogs;
  if (dialogs.load(QStringLiteral("qtbase_ru"),
                   QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QApplication::installTranslator(&dialogs);
  }
  QStringList arguments = QApplication::arguments();
  arguments.removeFirst();
  return RunPlayer(arguments, [] { LoadMessageTexts(); });
}
