#include "app/qt/Player.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <exception>

#include "app/Keyboard.h"
#include "app/PlayerWindow.h"
#include "app/qt/Accessibility.h"
#include "app/qt/GameMenu.h"
#include "app/qt/RecentQuestsMenu.h"
#include "app/qt/StoryLogWindow.h"
#include "app/qt/ViewMenu.h"

namespace {

// The caption a successful load sets: "Rozez Adored -  < NAME >".
const std::string LoadedCaptionStart = "Rozez Adored -  < ";
const std::string LoadedCaptionEnd = " >";

} // namespace

Player::Player(const std::function<void()>& LoadMessages) {
  LoadMessages();
  Form = std::make_unique<PlayerWindow>(Platform);
  Keys = std::make_unique<Keyboard>(*Form);
  Recent = std::make_unique<RecentQuestsMenu>(
      Platform.MainWidget(), [this](const std::string& file) { OpenAsIfChosen(file); });
  Platform.OnCaptionSet = [this](const std::string& caption) { CaptionSet(caption); };
  Platform.OnFileDropped = [this](const std::string& file) { OpenAsIfChosen(file); };
  StoryLog = std::make_unique<StoryLogWindow>(Platform, *Form);
  PlayMenu = std::make_unique<GameMenu>(Platform, *Form, *StoryLog);
  Form->OnStoryLogChanged = [this] { StoryLog->LogChanged(); };
  // A player on the desktop keeps the game across runs; scripted play does not.
  Form->SetAutosave(true);
  // A person at the keys is asked before a restart throws a game away.
  Form->SetConfirmRestart(true);
  DescribeForScreenReaders(Platform, *Form);
  KeepHighlightInView();
  View = std::make_unique<ViewMenu>(Platform, *Form);
  View->OnColoursChanged = [this] { StoryLog->ColoursChanged(); };
  Platform.Window().Show();
}

Player::~Player() {
  if (View) {
    View->SaveSettings();
  }
  if (Form) {
    Form->OnStoryLogChanged = nullptr;
    Form->OnHighlightChanged = nullptr;
  }
  QObject::disconnect(HighlightScroll);
  Platform.OnCaptionSet = nullptr;
  Platform.OnFileDropped = nullptr;
  Platform.OnLabelCaptionSet = nullptr;
}

// Enter takes the highlighted answer, so the answer box never hides it: the
// keys scroll the box to it, and a box scrolled away from it (the wheel, the
// scroll bar) moves it to the first answer in view that can be taken.
void Player::KeepHighlightInView() {
  QScrollArea* scroller = Platform.ScrollerOf(Form->Controls().AnswerBox);
  if (scroller == nullptr) {
    return;
  }
  const auto highlighted = [this]() -> QWidget* {
    const int32_t k = Form->Game().HighlightedAnswer;
    return k >= 1 && k <= PlayerWindow::MaxAnswers
               ? Platform.WidgetOf(Form->Controls().AnswerLabels[k])
               : nullptr;
  };
  const auto inView = [scroller](QWidget* label) {
    const QRect shown(-scroller->widget()->pos(), scroller->viewport()->size());
    return shown.contains(label->geometry());
  };
  Form->OnHighlightChanged = [scroller, highlighted] {
    if (QWidget* label = highlighted()) {
      scroller->ensureWidgetVisible(label, 0, 0);
    }
  };
  HighlightScroll =
      QObject::connect(scroller->verticalScrollBar(), &QScrollBar::valueChanged, scroller,
                       [this, highlighted, inView] {
                         QWidget* label = highlighted();
                         if (label == nullptr || inView(label)) {
                           return;
                         }
                         for (int32_t k = 1; k <= PlayerWindow::MaxAnswers; ++k) {
                           QWidget* other = Platform.WidgetOf(Form->Controls().AnswerLabels[k]);
                           if (Form->CanTakeAnswer(k) && other->isVisible() && inView(other)) {
                             Form->SelectAnswer(k);
                             return;
                           }
                         }
                       });
}

void Player::LoadAtStart(const std::string& FileName) {
  QTimer::singleShot(0, Platform.MainWidget(), [this, FileName] { OpenAsIfChosen(FileName); });
}

// Through the load command itself, so the quest, "path.cfg" and the screen
// end up exactly as after a choice in the dialog (a command arriving during
// the continue wait runs once the waiting turn has unwound).
void Player::OpenAsIfChosen(const std::string& FileName) {
  // The remembered folder is taken from the name, so it must be a full one.
  Platform.ChooseNextOpenDialogFile(FromQString(QFileInfo(ToQString(FileName)).absoluteFilePath()));
  Platform.Deliver([this] { Form->Controls().LoadButton->OnClick(); });
}

// Only a quest that loaded and can be played gets this caption, so it is
// the moment to remember it.
void Player::CaptionSet(const std::string& Caption) {
  if (Caption.size() > LoadedCaptionStart.size() + LoadedCaptionEnd.size() &&
      Caption.starts_with(LoadedCaptionStart) && Caption.ends_with(LoadedCaptionEnd)) {
    Recent->QuestOpened(
        Caption.substr(LoadedCaptionStart.size(),
                       Caption.size() - LoadedCaptionStart.size() - LoadedCaptionEnd.size()));
  }
}

int RunPlayer(const QStringList& Arguments, const std::function<void()>& LoadMessages) {
  std::unique_ptr<Player> player;
  try {
    player = std::make_unique<Player>(LoadMessages);
  } catch (const std::exception& error) {
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Application Error"),
                    QString::fromUtf8(error.what()), QMessageBox::Ok);
    box.setObjectName(QStringLiteral("ErrorBox"));
    box.setTextFormat(Qt::PlainText);
    box.exec();
    return 1;
  }
  if (!Arguments.isEmpty()) {
    player->LoadAtStart(FromQString(Arguments.first()));
  }
  return player->Platform.Run();
}
