#include "app/qt/RecentQuestsMenu.h"

#include <QFileInfo>
#include <QMenu>
#include <QSettings>
#include <QToolButton>

#include "app/qt/QtPlatform.h"

namespace {

const QString RecentKey = QStringLiteral("recentQuests");

} // namespace

QSettings PlayerSettings() {
  return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("rozez-adored"),
                   QStringLiteral("rozez-adored"));
}

RecentQuestsMenu::RecentQuestsMenu(QWidget* Window, std::function<void(const std::string&)> Open)
    : QObject(Window), Open(std::move(Open)) {
  // In the gap between the load and the start buttons, as tall as they are.
  ListButton = new QToolButton(Window);
  ListButton->setObjectName(QStringLiteral("RecentQuestsButton"));
  ListButton->setGeometry(87, 5, 19, 33);
  ListButton->setArrowType(Qt::DownArrow);
  ListButton->setToolTip(QStringLiteral("Недавние квесты"));
  ListButton->setAccessibleName(QStringLiteral("Недавние квесты"));
  ListButton->setFocusPolicy(Qt::NoFocus);
  ListMenu = new QMenu(ListButton);
  ListMenu->setObjectName(QStringLiteral("RecentQuestsMenu"));
  // The menu is opened by hand rather than attached, so the button draws
  // its own arrow only and not the menu indicator beside it.
  connect(ListButton, &QToolButton::clicked, this,
          [this] { ListMenu->popup(ListButton->mapToGlobal(QPoint(0, ListButton->height()))); });
  // A file may have gone since the list was last shown.
  connect(ListMenu, &QMenu::aboutToShow, this, &RecentQuestsMenu::Refresh);

  QSettings settings = PlayerSettings();
  std::vector<std::string> stored;
  for (const QString& name : settings.value(RecentKey).toStringList()) {
    stored.push_back(FromQString(name));
  }
  Recent.Assign(stored);
  Refresh();
}

RecentQuestsMenu::~RecentQuestsMenu() = default;

void RecentQuestsMenu::QuestOpened(const std::string& FileName) {
  Recent.Add(FromQString(QFileInfo(ToQString(FileName)).absoluteFilePath()));
  Store();
  Refresh();
}

std::vector<std::string> RecentQuestsMenu::Files() {
  return Recent.Files();
}

void RecentQuestsMenu::Refresh() {
  ListMenu->clear();
  const std::vector<std::string>& files = Recent.Files();
  int number = 1;
  for (const std::string& file : files) {
    const QString name = ToQString(file);
    QAction* action =
        ListMenu->addAction(QStringLiteral("&%1 %2").arg(number++).arg(QFileInfo(name).fileName()));
    action->setToolTip(name);
    action->setData(name);
    connect(action, &QAction::triggered, this, [this, file] { Open(file); });
  }
  ListButton->setVisible(!files.empty());
}

void RecentQuestsMenu::Store() {
  QStringList names;
  for (const std::string& file : Recent.Files()) {
    names << ToQString(file);
  }
  QSettings settings = PlayerSettings();
  settings.setValue(RecentKey, names);
}
