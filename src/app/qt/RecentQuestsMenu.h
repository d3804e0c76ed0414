#pragma once
// The quests opened lately, under the load button: a small arrow beside it
// opens the list, and a quest chosen there loads as if chosen in the open
// dialog. The list is kept in the user's settings between runs.
#include <QObject>
#include <QSettings>
#include <functional>
#include <string>

#include "app/RecentQuests.h"

class QMenu;
class QSettings;
class QToolButton;
class QWidget;

// The player's settings (under the user's configuration folder).
QSettings PlayerSettings();

class RecentQuestsMenu : public QObject {
public:
  // Open loads a quest as if it had been chosen in the open dialog.
  RecentQuestsMenu(QWidget* Window, std::function<void(const std::string&)> Open);
  ~RecentQuestsMenu() override;

  // A quest has been opened: it goes to the front of the list.
  void QuestOpened(const std::string& FileName);
  std::vector<std::string> Files();

  QToolButton* ToolButton() const { return ListButton; }
  QMenu* Menu() const { return ListMenu; }

private:
  void Refresh();
  void Store();

  RecentQuests Recent;
  std::function<void(const std::string&)> Open;
  QToolButton* ListButton;
  QMenu* ListMenu;
};
