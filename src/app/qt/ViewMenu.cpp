/*
 * Builds the view menu of the main window and carries out its choices: text zoom, full screen, the
 * reading view, the colour scheme, help and the about box. The constructor creates the actions
 * first and then puts the saved settings into effect, because restoring them ticks and uses those
 * actions. Zoom is held as a step around the design size and colours as a choice, and both are
 * passed on to Platform, while the reading view lives in Form. SaveSettings writes the same keys
 * that the constructor reads. The free functions choose a visible place for a reopened window and
 * build the dark palette.
 */
#include "app/qt/ViewMenu.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QTextEdit>
#include <QToolButton>
#include <algorithm>
#include <array>

#include "app/PlayerWindow.h"
#include "app/qt/QtPlatform.h"
#include "app/qt/RecentQuestsMenu.h"

namespace {

// Zoom factors by step; step 0 is the design size.
constexpr std::array<double, 12> ZoomFactors = {0.5,  0.67, 0.8,  0.9, 1.0, 1.1,
                                                1.25, 1.5,  1.75, 2.0, 2.5, 3.0};
// Must stay the index of 1.0 in ZoomFactors: ZoomStep is counted from here, so adding a smaller
// factor to the table means raising this too.
constexpr int DesignStep = 4;

// The constructor reads these keys and SaveSettings writes them; a renamed key leaves the player's
// earlier value unread.
const QString GeometryKey = QStringLiteral("window/geometry");
// The window's place and size when neither maximised nor full screen.
const QString PlaceKey = QStringLiteral("window/place");
// The height of a title bar, which the window manager adds above the window.
constexpr int TitleBarHeight = 32;
// Holds the factor itself, not the step, so a saved zoom keeps its meaning when the table of
// factors changes.
const QString ZoomKey = QStringLiteral("view/zoom");
// Holds "dark", "light" or "system"; any other text is read as "system".
const QString ColoursKey = QStringLiteral("view/colours");
const QString ReadingKey = QStringLiteral("view/reading");

// The licence has not been chosen for the project yet; the box says so
// rather than naming one.
const QString LicenceText = QStringLiteral("Лицензия: пока не выбрана.");

// Several keys named here are set in CreateActions and AddStoryScrolling, so a shortcut changed
// there has to be changed in this text as well.
const QString HelpText = QStringLiteral(
    "Что показывает окно\n"
    "Слева — история: что происходит сейчас; подставленные значения выделены синим.\n"
    "Справа — параметры, которые квест позволяет видеть.\n"
    "Внизу — ответы; недоступный ответ показан серым. Ответ под указателем или выбранный "
    "стрелками подчёркнут. «Далее» продолжает, когда за текстом следует другой.\n"
    "Кнопки: загрузить квест (папка), недавние квесты (стрелка), начать игру (треугольник), "
    "«Игра» (сохранить, восстановить, журнал, выход), «Вид» (чтение подряд, размер текста, "
    "экран, цвета), "
    "«<» — шаг назад.\n"
    "\n"
    "Клавиши\n"
    "1 … 8 — взять этот ответ\n"
    "Вверх, Вниз — выбрать ответ; Enter, Пробел — взять выбранный\n"
    "Backspace — шаг назад\n"
    "PageUp, PageDown, Ctrl+Home, Ctrl+End — листать историю\n"
    "Ctrl+O — загрузить квест; Ctrl+N — начать заново\n"
    "Ctrl+S, Ctrl+R — сохранить, восстановить игру; Ctrl+L — журнал\n"
    "Ctrl+=, Ctrl+-, Ctrl+0, Ctrl+колесо — крупнее, мельче, обычный размер текста\n"
    "F11 — во весь экран; F1 — эта справка; Ctrl+Q — выход\n"
    "\n"
    "«Читать подряд» в меню «Вид»: история сохраняет прежние тексты и выбранные ответы "
    "между ними и прокручивается к новому тексту.");

QString Version() {
  const QString version = QCoreApplication::applicationVersion();
  // The version built in stands in when the application has not been given one.
  return version.isEmpty() ? QStringLiteral(ROZEZ_VERSION) : version;
}

// The system's own colours count as dark when its windows are.
bool IsDark(const QPalette& Palette) {
  // Lightness runs from 0 to 255, so 128 splits it in half; the dark scheme's own window colour,
  // 2B2B2E, comes to about 44.
  return Palette.color(QPalette::Window).lightness() < 128;
}

} // namespace

// Looks for a screen that shows enough of the frame to leave it alone, remembering on the way the
// screen that shows the most of it. Only when no screen passes is the frame shrunk and moved. On a
// 1920 by 1080 screen at 0,0, an 800 by 600 frame with its left edge at 1500 shows 420 columns,
// more than half, and stays. At 1600 it shows 320, so it is moved to 1120, where its right edge
// meets the screen's.
QRect PlaceOnScreens(const QRect& Frame, const QList<QRect>& Screens) {
  if (Screens.isEmpty() || Frame.isEmpty()) {
    return Frame;
  }
  // Widened to 64 bits before multiplying, so that large rectangles cannot overflow an int.
  const auto area = [](const QRect& r) { return static_cast<qint64>(r.width()) * r.height(); };
  const QRect* best = nullptr;
  for (const QRect& screen : Screens) {
    const QRect shown = screen.intersected(Frame);
    // The title bar has to fit between the top and bottom of this one screen, with half the
    // frame's width showing, so that the player can still take hold of it and drag the window.
    const bool titleShown = Frame.top() >= screen.top() &&
                            Frame.top() + TitleBarHeight - 1 <= screen.bottom() &&
                            shown.width() >= Frame.width() / 2;
    if (titleShown && 2 * area(shown) >= area(Frame)) {
      return Frame;
    }
    // Strictly greater, so of two screens showing equal parts the earlier one in the list wins.
    if (!shown.isEmpty() && (best == nullptr || area(shown) > area(best->intersected(Frame)))) {
      best = &screen;
    }
  }
  const QRect screen = best != nullptr ? *best : Screens.front();
  // Shrinking comes before moving: once the frame is no larger than the screen, the lower bounds
  // given to std::clamp below cannot exceed the upper ones, which it requires.
  QRect placed(Frame.topLeft(), Frame.size().boundedTo(screen.size()));
  if (best == nullptr) {
    placed.moveCenter(screen.center());
    return placed;
  }
  // QRect::right() is left + width - 1, hence the + 1 here and for the bottom.
  placed.moveLeft(std::clamp(placed.left(), screen.left(), screen.right() - placed.width() + 1));
  placed.moveTop(std::clamp(placed.top(), screen.top(), screen.bottom() - placed.height() + 1));
  return placed;
}

QPalette DarkPalette() {
  QPalette palette;
  const QColor window(0x2B, 0x2B, 0x2E);
  const QColor base(0x24, 0x24, 0x26);
  const QColor text(0xE6, 0xE6, 0xE6);
  const QColor disabled(0xA0, 0xA0, 0xA0); // still readable on both backgrounds
  palette.setColor(QPalette::Window, window);
  palette.setColor(QPalette::WindowText, text);
  palette.setColor(QPalette::Base, base);
  palette.setColor(QPalette::AlternateBase, window);
  palette.setColor(QPalette::Text, text);
  palette.setColor(QPalette::Button, QColor(0x3A, 0x3A, 0x3E));
  palette.setColor(QPalette::ButtonText, text);
  palette.setColor(QPalette::BrightText, Qt::white);
  palette.setColor(QPalette::Highlight, QColor(0x3D, 0x6F, 0xB0));
  palette.setColor(QPalette::HighlightedText, Qt::white);
  palette.setColor(QPalette::ToolTipBase, window);
  palette.setColor(QPalette::ToolTipText, text);
  palette.setColor(QPalette::PlaceholderText, disabled);
  palette.setColor(QPalette::Link, QColor(0x6C, 0xB4, 0xFF));
  // Has to follow the calls above, since setColor without a group sets the colour for every group,
  // the disabled one included.
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    palette.setColor(QPalette::Disabled, role, disabled);
  }
  return palette;
}

// SystemPalette is taken in the initialiser list, before SetColours below can replace the
// application's palette; taken later, it might hold the dark one.
ViewMenu::ViewMenu(QtPlatform& Platform, PlayerWindow& Form)
    : QObject(Platform.MainWidget()), Platform(Platform), Form(Form),
      SystemPalette(QApplication::palette()) {
  QWidget* window = Platform.MainWidget();
  // Right of the game menu, as tall as the picture buttons.
  MenuButton = new QToolButton(window);
  MenuButton->setObjectName(QStringLiteral("ViewMenuButton"));
  MenuButton->setGeometry(282, 5, 80, 33);
  MenuButton->setText(QStringLiteral("Вид"));
  MenuButton->setToolTip(QStringLiteral("Размер текста, экран, цвета, справка"));
  MenuButton->setAccessibleName(QStringLiteral("Меню вида"));
  MenuButton->setPopupMode(QToolButton::InstantPopup);
  // A click on the button leaves the keyboard focus where it was.
  MenuButton->setFocusPolicy(Qt::NoFocus);
  Menu = new QMenu(MenuButton);
  Menu->setObjectName(QStringLiteral("ViewMenu"));
  MenuButton->setMenu(Menu);
  CreateActions();
  AddStoryScrolling();
  // Holds this object's pointer, so the destructor clears it.
  Platform.OnZoomWheel = [this](int steps) { ZoomBy(steps); };

  QSettings settings = PlayerSettings();
  // Maximised or not as it was; where it was, as far as the screens there
  // are now allow.
  if (settings.contains(GeometryKey) &&
      window->restoreGeometry(settings.value(GeometryKey).toByteArray())) {
    Platform.KeepWindowPlace();
    // Settings without a saved place fall back on the one restoreGeometry has just given.
    QRect place = settings.value(PlaceKey, window->normalGeometry()).toRect();
    // A maximised window is placed by the window manager.
    if (place.isValid() && !window->isMaximized() && !window->isFullScreen()) {
      // The primary screen goes to the front, since PlaceOnScreens centres on the first one when
      // no screen shows the window.
      QList<QRect> screens;
      for (const QScreen* screen : QGuiApplication::screens()) {
        (screen == QGuiApplication::primaryScreen() ? screens.prepend(screen->availableGeometry())
                                                    : screens.append(screen->availableGeometry()));
      }
      // The saved place leaves out the title bar, so its height is added for the check and taken
      // off again afterwards. On a screen starting at 0, a window saved with its top at 10 has a
      // frame top of -22; that is moved to 0, and the window opens at 32.
      const QRect frame = PlaceOnScreens(place.adjusted(0, -TitleBarHeight, 0, 0), screens);
      window->setGeometry(frame.adjusted(0, TitleBarHeight, 0, 0));
    }
  }
  const double zoom = settings.value(ZoomKey, 1.0).toDouble();
  // A saved factor missing from the table takes the nearest one: 1.3 gives 1.25, index 6, which is
  // step 2.
  const auto nearest =
      std::min_element(ZoomFactors.begin(), ZoomFactors.end(), [zoom](double a, double b) {
        return std::abs(a - zoom) < std::abs(b - zoom);
      });
  ZoomStep = static_cast<int>(nearest - ZoomFactors.begin()) - DesignStep;
  if (ZoomStep != 0) {
    Platform.SetZoom(ZoomFactors[DesignStep + ZoomStep]);
  }
  const bool reading = settings.value(ReadingKey, false).toBool();
  // setChecked does not emit triggered, so Form has to be told separately.
  ReadingAction->setChecked(reading);
  Form.SetReadingView(reading);
  const QString colours = settings.value(ColoursKey, QStringLiteral("system")).toString();
  SetColours(colours == QStringLiteral("dark")    ? Colours::Dark
             : colours == QStringLiteral("light") ? Colours::Light
                                                  : Colours::System);
}

ViewMenu::~ViewMenu() {
  // Platform is used here, so it must outlive this object.
  Platform.OnZoomWheel = nullptr;
  // The palette belongs to the whole program; another window must not
  // inherit the dark one.
  QApplication::setPalette(SystemPalette);
}

void ViewMenu::SaveSettings() {
  QSettings settings = PlayerSettings();
  settings.setValue(GeometryKey, Platform.MainWidget()->saveGeometry());
  // The normal geometry is the one the window returns to, so it is useful even when the program is
  // closed maximised or in full screen.
  settings.setValue(PlaceKey, Platform.MainWidget()->normalGeometry());
  settings.setValue(ZoomKey, ZoomFactors[DesignStep + ZoomStep]);
  settings.setValue(ReadingKey, Form.ReadingView());
  settings.setValue(ColoursKey, Choice == Colours::Dark    ? QStringLiteral("dark")
                                : Choice == Colours::Light ? QStringLiteral("light")
                                                           : QStringLiteral("system"));
}

void ViewMenu::CreateActions() {
  QWidget* window = Platform.MainWidget();
  // Puts an action in the menu and returns it; an empty key list gives it no shortcut.
  auto add = [this](const QString& text, const char* name, QList<QKeySequence> keys) {
    QAction* action = Menu->addAction(text);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcuts(keys);
    return action;
  };
  // Two shortcuts, because on many layouts plus is typed with Shift on the equals key.
  ZoomInAction =
      add(QStringLiteral("Крупнее"), "ZoomInAction",
          {QKeySequence(Qt::CTRL | Qt::Key_Equal), QKeySequence(Qt::CTRL | Qt::Key_Plus)});
  connect(ZoomInAction, &QAction::triggered, this, [this] { ZoomBy(1); });
  ZoomOutAction =
      add(QStringLiteral("Мельче"), "ZoomOutAction", {QKeySequence(Qt::CTRL | Qt::Key_Minus)});
  connect(ZoomOutAction, &QAction::triggered, this, [this] { ZoomBy(-1); });
  ZoomResetAction = add(QStringLiteral("Обычный размер"), "ZoomResetAction",
                        {QKeySequence(Qt::CTRL | Qt::Key_0)});
  connect(ZoomResetAction, &QAction::triggered, this, [this] { ZoomBy(0); });
  Menu->addSeparator();
  FullScreenAction =
      add(QStringLiteral("Во весь экран"), "FullScreenAction", {QKeySequence(Qt::Key_F11)});
  FullScreenAction->setCheckable(true);
  connect(FullScreenAction, &QAction::triggered, this, &ViewMenu::ToggleFullScreen);
  ReadingAction = add(QStringLiteral("Читать подряд"), "ReadingAction", {});
  ReadingAction->setCheckable(true);
  ReadingAction->setToolTip(
      QStringLiteral("История сохраняет прежние тексты и выбранные ответы между ними"));
  connect(ReadingAction, &QAction::triggered, this, [this](bool on) { Form.SetReadingView(on); });
  Menu->addSeparator();
  // The group is exclusive by default, so ticking one scheme unticks the others.
  auto* schemes = new QActionGroup(this);
  SystemColoursAction = add(QStringLiteral("Цвета как в системе"), "SystemColoursAction", {});
  LightColoursAction = add(QStringLiteral("Светлые цвета"), "LightColoursAction", {});
  DarkColoursAction = add(QStringLiteral("Тёмные цвета"), "DarkColoursAction", {});
  for (QAction* action : {SystemColoursAction, LightColoursAction, DarkColoursAction}) {
    action->setCheckable(true);
    schemes->addAction(action);
  }
  connect(SystemColoursAction, &QAction::triggered, this, [this] { SetColours(Colours::System); });
  connect(LightColoursAction, &QAction::triggered, this, [this] { SetColours(Colours::Light); });
  connect(DarkColoursAction, &QAction::triggered, this, [this] { SetColours(Colours::Dark); });
  Menu->addSeparator();
  HelpAction = add(QStringLiteral("Справка"), "HelpAction", {QKeySequence(Qt::Key_F1)});
  connect(HelpAction, &QAction::triggered, this, &ViewMenu::ShowHelp);
  AboutAction = add(QStringLiteral("О программе"), "AboutAction", {});
  connect(AboutAction, &QAction::triggered, this, &ViewMenu::ShowAbout);
  // The shortcuts work with the menu closed too.
  window->addActions(Menu->actions());
}

QTextEdit* ViewMenu::Story() const {
  // Null when the story box has no widget or one of another kind; callers check for that.
  return qobject_cast<QTextEdit*>(Platform.WidgetOf(Form.Controls().StoryBox));
}

// The story scrolls from the keyboard wherever the focus is.
void ViewMenu::AddStoryScrolling() {
  QWidget* window = Platform.MainWidget();
  const std::array<std::pair<QKeySequence, QAbstractSlider::SliderAction>, 4> keys = {{
      {QKeySequence(Qt::Key_PageUp), QAbstractSlider::SliderPageStepSub},
      {QKeySequence(Qt::Key_PageDown), QAbstractSlider::SliderPageStepAdd},
      {QKeySequence(Qt::CTRL | Qt::Key_Home), QAbstractSlider::SliderToMinimum},
      {QKeySequence(Qt::CTRL | Qt::Key_End), QAbstractSlider::SliderToMaximum},
  }};
  for (const auto& [key, move] : keys) {
    auto* action = new QAction(this);
    action->setShortcut(key);
    // A plain copy, as not every compiler lets a lambda capture a structured binding.
    const QAbstractSlider::SliderAction step = move;
    connect(action, &QAction::triggered, this, [this, step] {
      if (QTextEdit* story = Story()) {
        story->verticalScrollBar()->triggerAction(step);
      }
    });
    window->addAction(action);
  }
}

void ViewMenu::ZoomBy(int Steps) {
  const int last = static_cast<int>(ZoomFactors.size()) - 1;
  // Keeps the step between -4 and 7, so the index below stays between 0 and 11; further steps at
  // either end change nothing.
  ZoomStep = Steps == 0 ? 0 : std::clamp(ZoomStep + Steps, -DesignStep, last - DesignStep);
  Platform.SetZoom(ZoomFactors[DesignStep + ZoomStep]);
  ZoomResetAction->setEnabled(ZoomStep != 0);
}

void ViewMenu::SetColours(Colours NewChoice) {
  Choice = NewChoice;
  // Ticks are set here as well because the constructor calls this without any action being
  // triggered.
  SystemColoursAction->setChecked(Choice == Colours::System);
  LightColoursAction->setChecked(Choice == Colours::Light);
  DarkColoursAction->setChecked(Choice == Colours::Dark);
  ApplyColours();
}

// Light is the palette Qt started with (the scheme the window was drawn
// in); following the system picks dark when that palette is dark.
void ViewMenu::ApplyColours() {
  const bool dark = Choice == Colours::Dark || (Choice == Colours::System && IsDark(SystemPalette));
  QApplication::setPalette(dark ? DarkPalette() : SystemPalette);
  // Qt keeps palettes of its own for some kinds of widget (text boxes among
  // them); a palette set on a window overrides those in all it contains.
  const QPalette windowPalette = dark ? DarkPalette() : QPalette();
  // In the light scheme windowPalette sets no colours, which takes away an override left by the
  // dark one.
  QWidget* main = Platform.MainWidget();
  main->setPalette(windowPalette);
  // Separate windows do not inherit the palette of their parent window, so each one belonging to
  // the main window is given it directly.
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (window->parentWidget() == main) {
      window->setPalette(windowPalette);
    }
  }
  Platform.SetDarkColours(dark);
  // Called last, so a handler that redraws finds the new colours in place. It is still empty while
  // the constructor runs.
  if (OnColoursChanged) {
    OnColoursChanged();
  }
}

void ViewMenu::ToggleFullScreen() {
  QWidget* window = Platform.MainWidget();
  if (window->isFullScreen()) {
    if (WasMaximized) {
      window->showMaximized();
    } else {
      window->showNormal();
    }
  } else {
    // Noted before entering full screen, so that leaving it can bring back a maximised window.
    WasMaximized = window->isMaximized();
    window->showFullScreen();
  }
  // A click has already flipped the tick, so it is set again from the window's real state, which
  // also covers calls made from elsewhere.
  FullScreenAction->setChecked(window->isFullScreen());
}

void ViewMenu::ShowHelp() {
  QMessageBox box(QMessageBox::Information, QStringLiteral("Справка — Rozez Adored"), HelpText,
                  QMessageBox::Ok, Platform.MainWidget());
  box.setObjectName(QStringLiteral("HelpBox"));
  // Plain text keeps the line breaks and stops Qt from guessing that the text is markup.
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

void ViewMenu::ShowAbout() {
  QMessageBox box(QMessageBox::Information, QStringLiteral("О программе"),
                  QStringLiteral("Rozez Adored %1\n"
                                 "Проигрыватель текстовых квестов из файлов карт квестов (.qm).\n"
                                 "\n%2")
                      .arg(Version(), LicenceText),
                  QMessageBox::Ok, Platform.MainWidget());
  box.setObjectName(QStringLiteral("AboutBox"));
  box.setTextFormat(Qt::PlainText);
  box.exec();
}
