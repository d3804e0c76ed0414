// rozez-adored [QUEST.qm]: the desktop player.
#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "app/qt/Player.h"
#include "support/MessageText.h"

namespace {

// Reads the player's own arguments (Qt has taken its own already); returns
// the exit status when the program ends here: 0 after help or the version,
// 2 for a bad command line.
std::optional<int> ReadArguments(std::vector<std::string> Arguments, std::string& Quest) {
  CLI::App command("The desktop player of text quests in quest map files (.qm).", "rozez-adored");
  command.set_version_flag("--version", "rozez-adored " ROZEZ_VERSION);
  command.add_option("QUEST", Quest, "A quest map file to open at once");
  command.footer("In the window, F1 shows the keys.");
  std::reverse(Arguments.begin(), Arguments.end()); // the parser takes them last first
  try {
    command.parse(Arguments);
  } catch (const CLI::Success& done) { // help or the version
    return command.exit(done);
  } catch (const CLI::ParseError& error) {
    std::fprintf(stderr, "rozez-adored: %s\nRun 'rozez-adored --help' for usage.\n", error.what());
    return 2;
  }
  return std::nullopt;
}

} // namespace

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  // Help and the version need no display, so they are answered before the
  // window system is reached.
  for (const std::string& argument : arguments) {
    if (argument == "-h" || argument == "--help" || argument == "--version") {
      std::string quest;
      return ReadArguments(arguments, quest).value_or(0);
    }
  }
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Rozez Adored"));
  QApplication::setApplicationVersion(QStringLiteral(ROZEZ_VERSION));
  QApplication::setDesktopFileName(QStringLiteral("rozez-adored"));
  std::vector<std::string> remaining;
  for (const QString& argument : QApplication::arguments().mid(1)) {
    remaining.push_back(argument.toStdString());
  }
  std::string quest;
  if (const std::optional<int> status = ReadArguments(remaining, quest)) {
    return *status;
  }
  // The window speaks Russian, so Qt's own dialogs do too where the system
  // has their translation; without it they stay as they are.
  QTranslator dialogs;
  if (dialogs.load(QStringLiteral("qtbase_ru"),
                   QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QApplication::installTranslator(&dialogs);
  }
  QStringList files;
  if (!quest.empty()) {
    files << QString::fromStdString(quest);
  }
  return RunPlayer(files, [] { LoadMessageTexts(); });
}
