#pragma once
// The game menu in the button band: save the game to a file, restore one,
// open the story log, quit. Each command goes through the window's own save and
// restore, which check the file first and refuse a save of another quest.
#include <QObject>
#include <QString>

class QAction;
class QMenu;
class QToolButton;
class PlayerWindow;
class QtPlatform;
class StoryLogWindow;

class GameMenu : public QObject {
public:
  GameMenu(QtPlatform& Platform, PlayerWindow& Form, StoryLogWindow& StoryLog);

  QToolButton* MenuButton = nullptr;
  QMenu* Menu = nullptr;
  QAction* SaveAction = nullptr;
  QAction* RestoreAction = nullptr;
  QAction* StoryLogAction = nullptr;
  QAction* QuitAction = nullptr;

private:
  void createActions();
  void UpdateActions();
  void SaveGame();
  void RestoreGame();
  // A save-game file chosen in a dialog of the given kind; empty: cancelled.
  QString ChooseSaveFile(bool ForWriting);

  QtPlatform& Platform;
  PlayerWindow& Form;
  StoryLogWindow& StoryLog;
};
