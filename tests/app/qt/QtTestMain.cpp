// The GUI tests run on Qt's offscreen platform unless told otherwise, so they
// need no display; one QApplication serves every test. Settings and saved
// games go to a folder of this run, never to the user's own.
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <gmock/gmock.h>

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  QTemporaryDir home(QDir::tempPath() + QStringLiteral("/rozez-gui-XXXXXX"));
  qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toLocal8Bit());
  qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toLocal8Bit());
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  ::testing::InitGoogleMock(&argc, argv);
  return RUN_ALL_TESTS();
}
