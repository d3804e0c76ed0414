// rozez-adored [QUEST.qm]: the desktop player.
#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <algorithm>
#include <cstdio>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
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

// Qt's own options, which QApplication takes from the command line, and
// whether each is followed by a value.
constexpr std::pair<std::string_view, bool> QtOptions[] = {
    {"platform", true},      {"platformpluginpath", true},
    {"platformtheme", true}, {"plugin", true},
    {"qmljsdebugger", true}, {"qwindowgeometry", true},
    {"qwindowicon", true},   {"qwindowtitle", true},
    {"reverse", false},      {"session", true},
    {"style", true},         {"stylesheet", true},
    {"widgetcount", false},  {"display", true},
    {"geometry", true},      {"name", true},
    {"title", true},         {"visual", true},
    {"ncols", true},         {"cmap", false},
    {"nograb", false},       {"dograb", false},
    {"sync", false},         {"testability", false},
};

// The arguments without Qt's options, so that the player's own can be read
// before any display is opened.
std::vector<std::string> WithoutQtOptions(const std::vector<std::string>& Arguments) {
  std::vector<std::string> own;
  for (size_t i = 0; i < Arguments.size(); ++i) {
    const std::string& argument = Arguments[i];
    if (argument == "--") {
      own.insert(own.end(), Arguments.begin() + static_cast<std::ptrdiff_t>(i), Arguments.end());
      break;
    }
    std::string_view name = argument;
    if (name.starts_with("--")) {
      name.remove_prefix(2);
    } else if (name.starts_with("-")) {
      name.remove_prefix(1);
    } else {
      own.push_back(argument);
      continue;
    }
    const bool inlineValue = name.find('=') != std::string_view::npos;
    name = name.substr(0, name.find('='));
    const auto* found = std::find_if(std::begin(QtOptions), std::end(QtOptions),
                                     [name](const auto& option) { return option.first == name; });
    if (found == std::end(QtOptions)) {
      own.push_back(argument);
    } else if (found->second && !inlineValue) {
      ++i; // its value
    }
  }
  return own;
}

// Qt names the folder it falls back on when the session has no runtime
// folder; the player needs none, so the user is not told about it.
QtMessageHandler QtDefaultHandler = nullptr;
void QuietRuntimeFolder(QtMsgType Type, const QMessageLogContext& Context, const QString& Text) {
  if (Type == QtWarningMsg && Text.startsWith(QStringLiteral("QStandardPaths: XDG_RUNTIME_DIR"))) {
    return;
  }
  if (QtDefaultHandler != nullptr) {
    QtDefaultHandler(Type, Context, Text);
  }
}

} // namespace

int main(int argc, char** argv) {
  // Read before the window system is reached: help, the version and a bad
  // command line need no display.
  {
    std::string quest;
    if (const std::optional<int> status =
            ReadArguments(WithoutQtOptions({argv + 1, argv + argc}), quest)) {
      return *status;
    }
  }
  QtDefaultHandler = qInstallMessageHandler(QuietRuntimeFolder);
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
