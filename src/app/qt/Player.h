#pragma once
// Start-up of the desktop player, apart from main() so that the GUI tests
// run the same sequence: message texts, the window, a quest named on the
// command line. The desktop's own conveniences (keys, recent quests, files
// dropped on the window, the game menu and the story log, autosave, names
// for screen readers) are set up here, on top of the window, and never
// change what a game does.
#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/qt/QtPlatform.h"

class PlayerWindow;
class Keyboard;
class RecentQuestsMenu;
class StoryLogWindow;
class GameMenu;
class ViewMenu;

class Player {
public:
  // Fills the message texts with LoadMessages, creates the window and shows
  // it. Raises what start-up raises.
  explicit Player(const std::function<void()>& LoadMessages);
  ~Player();
  // Loads a quest as if it had been chosen in the open dialog, once the
  // event loop gets to it (so the window is on screen first).
  void LoadAtStart(const std::string& FileName);
  // Loads a quest as if it had been chosen in the open dialog, now.
  void OpenAsIfChosen(const std::string& FileName);

  QtPlatform Platform;
  std::unique_ptr<PlayerWindow> Form;
  std::unique_ptr<Keyboard> Keys;
  std::unique_ptr<RecentQuestsMenu> Recent;
  std::unique_ptr<StoryLogWindow> StoryLog;
  std::unique_ptr<GameMenu> PlayMenu;
  std::unique_ptr<ViewMenu> View;

private:
  void CaptionSet(const std::string& Caption);
  void KeepHighlightInView();
  QMetaObject::Connection HighlightScroll;
};

// The program entry once the QApplication exists: a start-up failure shows
// the box "Application Error" and gives 1; otherwise the message loop runs
// until the window is closed. Arguments are those after the program name:
// at most a quest file.
int RunPlayer(const QStringList& Arguments, const std::function<void()>& LoadMessages);
