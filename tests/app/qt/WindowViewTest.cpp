// How the window shows a game on real widgets: its design size kept exactly,
// growth with the window, answers and panels that do not fit, text zoom,
// settings kept between runs, the dark scheme, the view keys and boxes.
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <cmath>
#include <cstdlib>

#include "PlayerFixture.h"
#include "app/qt/GameMenu.h"
#include "app/qt/StoryLogWindow.h"
#include "app/qt/ViewMenu.h"

namespace {

std::u16string Repeated(const std::u16string& text, int times) {
  std::u16string result;
  for (int i = 0; i < times; ++i) {
    result += text;
  }
  return result;
}

// Eight answers of two or three lines each, a story longer than its box,
// and a panel of twelve parameters whose lines wrap.
std::string SaveLongQuest() {
  const std::u16string paragraph =
      u"Ночь над Серым мысом тянется бесконечно. Ветер гонит с залива клочья пены, "
      u"фонарь маяка молчит, а где-то за рифами идёт шхуна, которая не знает, куда "
      u"править. Вы стоите у подножия башни и перебираете в памяти всё, что успели "
      u"узнать за день: кто видел смотрителя последним, у кого остались ключи, и "
      u"почему в лавке старьёвщика горит свет так поздно.\r\n\r\n";
  const char16_t* const answers[] = {
      u"Подняться по винтовой лестнице к фонарю, держась за холодные перила и считая "
      u"ступени, чтобы не сбиться в темноте",
      u"Вернуться в таверну «Кривой якорь» и ещё раз расспросить рыбаков о том, что они "
      u"видели вчера вечером у старого причала",
      u"Заглянуть в лавку старьёвщика: если там до сих пор горит свет, хозяин наверняка "
      u"знает больше, чем говорит",
      u"Обойти башню кругом и поискать следы на мокром песке, пока прилив не смыл их "
      u"окончательно",
      u"Постучать в дом смотрителя и попросить его жену показать, где он хранит запасной "
      u"бидон с керосином",
      u"Спуститься к воде и попробовать разглядеть огни шхуны, чтобы понять, сколько у "
      u"вас осталось времени",
      u"Разбудить мальчишку-юнгу, который спит у сетей, и отправить его за помощью в "
      u"соседнюю деревню",
      u"Сесть на камень, перевести дух и ещё раз всё обдумать, прежде чем решиться на "
      u"что-нибудь необдуманное"};
  QuestBuilder quest;
  const char16_t* const names[] = {u"Силы",    u"Время",     u"Монеты",   u"Керосин",
                                   u"Доверие", u"Усталость", u"Смелость", u"Ключи",
                                   u"Слухи",   u"Верёвка",   u"Спички",   u"Удача"};
  for (int n = 1; n <= 12; ++n) {
    quest.ActivateParameter(n, 0, 10, n % 10,
                            std::u16string(names[n - 1]) + u", если верить вашим подсчётам: <>");
  }
  quest.Start(1, Repeated(paragraph, 4));
  quest.Success(2, u"Конец.");
  for (const char16_t* answer : answers) {
    Path& path = quest.AddPath(
        1, 2, std::u16string(answer) + u", а уже потом решить, что делать дальше этой ночью");
    for (int n = 1; n <= 12; ++n) {
      path.Deltas[n].GateMax = 10;
    }
  }
  return quest.Save("long.qm");
}

// WCAG contrast of two colours, 1 (none) to 21.
double Contrast(const QColor& a, const QColor& b) {
  auto luminance = [](const QColor& c) {
    auto channel = [](double v) {
      v /= 255.0;
      return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
  };
  const double x = luminance(a) + 0.05;
  const double y = luminance(b) + 0.05;
  return std::max(x, y) / std::min(x, y);
}

class WindowView : public QtWindowTest {
protected:
  QWidget* Window() const { return App->Platform.MainWidget(); }
  QWidget* Shown(const Control* control) const {
    if (QScrollArea* scroller = App->Platform.ScrollerOf(control);
        scroller != nullptr && dynamic_cast<const Label*>(control) != nullptr) {
      return scroller;
    }
    return App->Platform.WidgetOf(control);
  }
  // Where a widget is, in the window's coordinates.
  QRect OnWindow(QWidget* widget) const {
    return QRect(widget->mapTo(Window(), QPoint(0, 0)), widget->size());
  }
  static QRect ToQRect(const Rect& b) { return QRect(b.Left, b.Top, b.Width, b.Height); }
  QScrollArea* AnswerScroller() const {
    return App->Platform.ScrollerOf(App->Form->Controls().AnswerBox);
  }
  QScrollArea* PanelScroller() const {
    return App->Platform.ScrollerOf(App->Form->Controls().ParameterPanel);
  }
  QTextEdit* StoryBox() const { return Widget<QTextEdit>("StoryBox"); }
  std::vector<QLabel*> VisibleAnswers() const {
    std::vector<QLabel*> labels;
    for (int k = 1; k <= PlayerWindow::MaxAnswers; ++k) {
      if (Answer(k)->isVisible()) {
        labels.push_back(Answer(k));
      }
    }
    return labels;
  }
  // No two visible answers overlap, and each lies within the scrolled box.
  void ExpectAnswersApartAndInside() const {
    const std::vector<QLabel*> labels = VisibleAnswers();
    QWidget* content = AnswerScroller()->widget();
    for (size_t i = 0; i < labels.size(); ++i) {
      const QRect r = labels[i]->geometry();
      EXPECT_TRUE(content->rect().contains(r))
          << i << ": " << r.x() << "," << r.y() << " " << r.width() << "x" << r.height() << " in "
          << content->width() << "x" << content->height();
      if (i > 0) {
        EXPECT_GT(labels[i]->geometry().top(), labels[i - 1]->geometry().bottom()) << i;
      }
    }
  }
  // The pointer waits on the button band, so that no answer is hovered when
  // the answers move.
  void StartLongQuest() {
    QTest::mouseMove(Window(), QPoint(400, 50));
    Load(SaveLongQuest());
    Start("Лена");
  }
  // Shortcuts reach the active window only.
  void SendKey(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    Window()->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(Window()));
    QTest::keyClick(Window(), static_cast<Qt::Key>(key), modifiers);
  }
};

// At its design size and zoom every control is exactly where the window's
// logic put it, answers and panel included; a trip to a larger size and
// back leaves not one pixel different.
TEST_F(WindowView, DesignSizeShowsEveryControlExactlyAsPlaced) {
  Load(std::string(ROZEZ_BIN_DIR) + "/demo.qm");
  Start("Лена");
  PlayerWindow& form = *App->Form;
  EXPECT_EQ(Window()->size(), QSize(725, 540));
  const Rect box = form.Controls().AnswerBox->Bounds();
  for (const Control* control : std::initializer_list<const Control*>{
           form.Controls().ToolbarBand, form.Controls().StoryFrame, form.Controls().StoryShadow,
           form.Controls().StoryBox, form.Controls().ParameterPanel, form.Controls().AnswerBox,
           form.Controls().LoadButton, form.Controls().StartButton}) {
    EXPECT_EQ(OnWindow(Shown(control)), ToQRect(control->Bounds())) << control->Name();
  }
  for (QLabel* label : VisibleAnswers()) {
    const Label* answer = form.Controls().AnswerLabels[label->objectName().mid(11).toInt()];
    EXPECT_EQ(OnWindow(label), ToQRect(answer->Bounds()).translated(box.Left, box.Top));
  }
  EXPECT_FALSE(AnswerScroller()->verticalScrollBar()->isVisible());
  EXPECT_FALSE(PanelScroller()->verticalScrollBar()->isVisible());

  QApplication::processEvents();
  const QImage before = Window()->grab().toImage();
  Window()->resize(1100, 800);
  QApplication::processEvents();
  Window()->resize(725, 540);
  QApplication::processEvents();
  EXPECT_EQ(Window()->grab().toImage(), before);
}

TEST_F(WindowView, ResizedWindowGrowsStoryPanelAndAnswersButTheButtonsStay) {
  Load(std::string(ROZEZ_BIN_DIR) + "/demo.qm");
  Start("Лена");
  PlayerWindow& form = *App->Form;
  const QRect load = OnWindow(Shown(form.Controls().LoadButton));
  const QRect start = OnWindow(Shown(form.Controls().StartButton));
  const QRect story = OnWindow(Shown(form.Controls().StoryBox));
  const QRect panel = OnWindow(Shown(form.Controls().ParameterPanel));
  const QRect answers = OnWindow(Shown(form.Controls().AnswerBox));
  const Rect designStory = form.Controls().StoryBox->Bounds();
  const int answerTop = Answer(1)->geometry().top();
  const int answerStep = Answer(2)->geometry().top() - answerTop;

  Window()->resize(1100, 760);
  EXPECT_EQ(OnWindow(Shown(form.Controls().LoadButton)), load);
  EXPECT_EQ(OnWindow(Shown(form.Controls().StartButton)), start);
  const QRect grownStory = OnWindow(Shown(form.Controls().StoryBox));
  const QRect grownPanel = OnWindow(Shown(form.Controls().ParameterPanel));
  const QRect grownAnswers = OnWindow(Shown(form.Controls().AnswerBox));
  EXPECT_GT(grownStory.width(), story.width());
  EXPECT_GT(grownStory.height(), story.height());
  EXPECT_GT(grownPanel.width(), panel.width());
  EXPECT_GT(grownPanel.left(), grownStory.right());
  EXPECT_GT(grownAnswers.width(), answers.width());
  EXPECT_GT(grownAnswers.height(), answers.height());
  EXPECT_GT(grownAnswers.top(), grownStory.bottom());
  EXPECT_LE(grownAnswers.right(), Window()->width());
  EXPECT_LE(grownAnswers.bottom(), Window()->height());
  ExpectAnswersApartAndInside();
  // The answers keep their designed spacing from the top of the taller box.
  EXPECT_EQ(Answer(1)->geometry().top(), answerTop);
  EXPECT_EQ(Answer(2)->geometry().top() - Answer(1)->geometry().top(), answerStep);
  // The window's logic still sees its own places.
  EXPECT_EQ(form.Controls().StoryBox->Bounds(), designStory);

  // With ROZEZ_SCREENSHOT_RESIZED set to a file name, a long quest in this
  // window is saved there as a picture (the README's second screenshot).
  if (const char* screenshot = std::getenv("ROZEZ_SCREENSHOT_RESIZED")) {
    Load(SaveLongQuest());
    Start("Лена");
    HoverWidget(Answer(3));
    QApplication::processEvents();
    EXPECT_TRUE(Window()->grab().save(QString::fromLocal8Bit(screenshot)));
  }

  // Maximised and full screen, the same layout follows.
  SendKey(Qt::Key_F11);
  EXPECT_TRUE(Window()->isFullScreen());
  SendKey(Qt::Key_F11);
  EXPECT_FALSE(Window()->isFullScreen());
}

TEST_F(WindowView, AnswersThatDoNotFitStandInAColumnThatScrolls) {
  StartLongQuest();
  QApplication::processEvents(); // scroll bars show once their area has been laid out
  ASSERT_EQ(VisibleAnswers().size(), 8u);
  ExpectAnswersApartAndInside();
  QScrollBar* bar = AnswerScroller()->verticalScrollBar();
  EXPECT_TRUE(bar->isVisible());
  EXPECT_GT(AnswerScroller()->widget()->height(), AnswerScroller()->height());
  // Wider than the scroll bar leaves room for, an answer would hide under it.
  EXPECT_LE(Answer(1)->geometry().right(), AnswerScroller()->viewport()->width());

  // The answer the keys move to is scrolled into sight.
  for (int k = 1; k < 8; ++k) {
    SendKey(Qt::Key_Down);
  }
  EXPECT_TRUE(Answer(8)->font().underline());
  EXPECT_GT(bar->value(), 0);
  const QRect seen(QPoint(0, bar->value()), AnswerScroller()->viewport()->size());
  EXPECT_TRUE(seen.contains(Answer(8)->geometry())) << bar->value();

  // Scrolled away from it (the wheel, the scroll bar), the highlight moves
  // to an answer in view, the one Enter then takes.
  bar->setValue(0);
  const int highlighted = App->Form->Game().HighlightedAnswer;
  ASSERT_GE(highlighted, 1);
  const QRect top(QPoint(0, 0), AnswerScroller()->viewport()->size());
  EXPECT_TRUE(top.contains(Answer(highlighted)->geometry())) << highlighted;
  EXPECT_TRUE(Answer(highlighted)->font().underline());
}

TEST_F(WindowView, PanelThatDoesNotFitScrolls) {
  StartLongQuest();
  QScrollArea* scroller = PanelScroller();
  QLabel* panel = Widget<QLabel>("ParameterPanel");
  QApplication::processEvents();
  EXPECT_EQ(panel->accessibleDescription().count('\n'), 12); // a line for each parameter
  EXPECT_TRUE(scroller->verticalScrollBar()->isVisible())
      << panel->width() << "x" << panel->height() << " in " << scroller->width() << "x"
      << scroller->height();
  EXPECT_GT(panel->height(), scroller->height());
  EXPECT_GE(panel->height(), panel->heightForWidth(panel->width()));
}

// A parameter whose line wraps stays apart from the next one: the panel is
// taller than the same lines set close together, by a gap for each.
TEST_F(WindowView, WrappedPanelLinesKeepAGapBetweenParameters) {
  StartLongQuest();
  QLabel* panel = Widget<QLabel>("ParameterPanel");
  QString lines = panel->accessibleDescription();
  if (lines.endsWith('\n')) {
    lines.chop(1);
  }
  QLabel close;
  close.setFont(panel->font());
  close.setWordWrap(true);
  close.setTextFormat(Qt::PlainText);
  close.setText(lines);
  const int width = panel->width();
  EXPECT_GE(panel->heightForWidth(width), close.heightForWidth(width) + 12 * 3);
  EXPECT_EQ(panel->textFormat(), Qt::RichText);
}

TEST_F(WindowView, ZoomGrowsAndShrinksTheTextsAndComesBack) {
  StartLongQuest();
  const int story = QFontInfo(StoryBox()->font()).pixelSize();
  const int answer = QFontInfo(Answer(1)->font()).pixelSize();
  const int panel = QFontInfo(Widget<QLabel>("ParameterPanel")->font()).pixelSize();
  const QFont button = Widget<QPushButton>("LoadButton")->font();

  SendKey(Qt::Key_Equal, Qt::ControlModifier);
  SendKey(Qt::Key_Equal, Qt::ControlModifier);
  EXPECT_GT(QFontInfo(StoryBox()->font()).pixelSize(), story);
  EXPECT_GT(QFontInfo(Answer(1)->font()).pixelSize(), answer);
  EXPECT_GT(QFontInfo(Widget<QLabel>("ParameterPanel")->font()).pixelSize(), panel);
  EXPECT_EQ(Widget<QPushButton>("LoadButton")->font(), button);
  ExpectAnswersApartAndInside();

  SendKey(Qt::Key_0, Qt::ControlModifier);
  EXPECT_EQ(QFontInfo(StoryBox()->font()).pixelSize(), story);
  EXPECT_EQ(QFontInfo(Answer(1)->font()).pixelSize(), answer);
  SendKey(Qt::Key_Minus, Qt::ControlModifier);
  EXPECT_LT(QFontInfo(StoryBox()->font()).pixelSize(), story);

  // Ctrl and the wheel over the story zoom everything, not the story alone.
  SendKey(Qt::Key_0, Qt::ControlModifier);
  QWidget* viewport = StoryBox()->viewport();
  const QPointF at = viewport->rect().center();
  QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                    Qt::ControlModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(viewport, &wheel);
  EXPECT_GT(QFontInfo(StoryBox()->font()).pixelSize(), story);
  EXPECT_GT(QFontInfo(Answer(1)->font()).pixelSize(), answer);
}

// Size, place, zoom and colours come back in the next run; a place on a
// screen that is gone comes back on the screen there is.
TEST_F(WindowView, SizePlaceZoomAndColoursAreKeptBetweenRuns) {
  Window()->resize(900, 700);
  App->View->ZoomBy(2);
  App->View->SetColours(ViewMenu::Colours::Dark);
  const int story = QFontInfo(StoryBox()->font()).pixelSize();
  App.reset();
  App = std::make_unique<Player>(LoadTestMessages);
  EXPECT_EQ(Window()->size(), QSize(900, 700));
  EXPECT_EQ(QFontInfo(StoryBox()->font()).pixelSize(), story);
  EXPECT_TRUE(App->Platform.DarkColours());
  EXPECT_EQ(App->View->ColourChoice(), ViewMenu::Colours::Dark);

  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  Window()->move(screen.right() + 3000, screen.bottom() + 3000);
  App->View->ReadingAction->trigger();
  App.reset();
  App = std::make_unique<Player>(LoadTestMessages);
  EXPECT_TRUE(screen.intersects(Window()->frameGeometry())) << Window()->pos().x();
  EXPECT_TRUE(App->Form->ReadingView());
  EXPECT_TRUE(App->View->ReadingAction->isChecked());
}

TEST(WindowPlace, ReopensWithItsTitleBarAndHalfOnAScreenAndItsSize) {
  const QList<QRect> screens = {QRect(0, 0, 1600, 1000), QRect(1600, 0, 1280, 1024)};
  const struct {
    const char* What;
    QRect Frame;
    QRect Placed;
  } cases[] = {
      {"wholly on the first", {100, 100, 725, 572}, {100, 100, 725, 572}},
      {"half across both", {1300, 100, 725, 572}, {1300, 100, 725, 572}},
      {"mostly off the bottom right", {1511, 953, 725, 572}, {1600, 452, 725, 572}},
      {"title bar above the top", {200, -40, 725, 572}, {200, 0, 725, 572}},
      {"on a screen that is gone", {5000, 3000, 900, 700}, {350, 150, 900, 700}},
      {"larger than any screen", {5000, 3000, 2000, 1200}, {0, 0, 1600, 1000}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PlaceOnScreens(c.Frame, screens), c.Placed) << c.What;
  }
}

TEST_F(WindowView, DarkColoursKeepValuesHighlightAndDisabledAnswersReadable) {
  Load(SaveDoorQuest());
  Start("Лена");
  const QColor lightBlue = App->Platform.TextColour(BlueColor);
  App->View->SetColours(ViewMenu::Colours::Dark);
  const QColor background = StoryBox()->palette().color(QPalette::Base);

  const QColor answersBackground = App->Platform.ShapeColour(WhiteColor);
  EXPECT_LT(background.lightness(), 80);
  EXPECT_GE(Contrast(App->Platform.TextColour(BlackColor), background), 7.0);
  EXPECT_GE(Contrast(App->Platform.TextColour(BlueColor), background), 4.5);
  // A blue value stays blue in the story box, and the highlight in the answers.
  EXPECT_EQ(StoryColourAt(20), App->Platform.TextColour(BlueColor)); // "1" of "Ключей: 1"
  EXPECT_GT(App->Platform.TextColour(BlueColor).blue(), App->Platform.TextColour(BlueColor).red());
  HoverWidget(Answer(1));
  const QColor highlight = Answer(1)->palette().color(QPalette::Active, QPalette::WindowText);
  EXPECT_GE(Contrast(highlight, answersBackground), 4.5);
  ASSERT_FALSE(Answer(2)->isEnabled()); // the window that the gate keeps closed
  const QColor disabled = Answer(2)->palette().color(QPalette::Disabled, QPalette::WindowText);
  EXPECT_GE(Contrast(disabled, answersBackground), 4.5);

  // The story log's values follow the scheme, also for texts logged before.
  App->StoryLog->Open();
  QTextCursor logged(App->StoryLog->View->document());
  logged.setPosition(21); // the value 1
  EXPECT_EQ(logged.charFormat().foreground().color(), App->Platform.TextColour(BlueColor));

  App->View->SetColours(ViewMenu::Colours::Light);
  logged = QTextCursor(App->StoryLog->View->document());
  logged.setPosition(21);
  EXPECT_EQ(logged.charFormat().foreground().color(), lightBlue);
  EXPECT_EQ(App->Platform.TextColour(BlueColor), lightBlue);
  EXPECT_EQ(StoryColourAt(20), QColor(0, 0, 255));
}

TEST_F(WindowView, KeysScrollTheStoryAndQuit) {
  StartLongQuest();
  QScrollBar* bar = StoryBox()->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 0);
  EXPECT_EQ(bar->value(), 0);
  SendKey(Qt::Key_PageDown);
  EXPECT_GT(bar->value(), 0);
  SendKey(Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(bar->value(), bar->maximum());
  SendKey(Qt::Key_PageUp);
  EXPECT_LT(bar->value(), bar->maximum());
  SendKey(Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(bar->value(), 0);

  // Escape closes the story log; Ctrl+Q, "Выход" of the "Игра" menu, quits.
  App->StoryLog->Open();
  QApplication::processEvents();
  ASSERT_TRUE(App->StoryLog->isVisible());
  QTest::keyClick(App->StoryLog.get(), Qt::Key_Escape);
  EXPECT_FALSE(App->StoryLog->isVisible());
  EXPECT_TRUE(App->PlayMenu->Menu->actions().contains(App->PlayMenu->QuitAction));
  EXPECT_EQ(App->View->Menu->findChild<QAction*>(QStringLiteral("QuitAction")), nullptr);
  SendKey(Qt::Key_Q, Qt::ControlModifier);
  EXPECT_TRUE(App->Platform.Window().Closed());
}

TEST_F(WindowView, HelpAndAboutBoxesTellTheKeysTheVersionAndTheLicence) {
  QString help;
  AcceptNextMessageBox(help);
  SendKey(Qt::Key_F1);
  EXPECT_TRUE(help.contains("PageUp")) << help.toStdString();
  EXPECT_TRUE(help.contains("Ctrl+Q"));
  EXPECT_TRUE(help.contains("синим"));
  QString about;
  AcceptNextMessageBox(about);
  App->View->AboutAction->trigger();
  EXPECT_TRUE(about.contains("Rozez Adored " ROZEZ_VERSION)) << about.toStdString();
  EXPECT_TRUE(about.contains("Лицензия"));
}

// The "<" shows even disabled, in a grey that reads on the band but is
// plainly not the black of a button that works.
TEST_F(WindowView, DisabledBackButtonIsVisibleAndPlainlyInert) {
  auto* back = Widget<QPushButton>("BackButton");
  const QColor band = App->Platform.ShapeColour(SilverColor);
  const QColor disabled = back->palette().color(QPalette::Disabled, QPalette::ButtonText);
  EXPECT_GE(Contrast(disabled, band), 3.0);
  EXPECT_LT(Contrast(disabled, band), Contrast(QColor(Qt::black), band));

  App->View->SetColours(ViewMenu::Colours::Dark);
  const QColor darkBand = App->Platform.ShapeColour(SilverColor);
  const QColor darkDisabled = back->palette().color(QPalette::Disabled, QPalette::ButtonText);
  EXPECT_GE(Contrast(darkDisabled, darkBand), 3.0) << darkDisabled.name().toStdString();
  EXPECT_LT(Contrast(darkDisabled, darkBand),
            Contrast(back->palette().color(QPalette::Active, QPalette::ButtonText), darkBand));
}

TEST_F(WindowView, RecentQuestsButtonDrawsOneArrowAndOpensTheList) {
  Load(SaveCrossroadsQuest());
  auto* button = Widget<QToolButton>("RecentQuestsButton");
  ASSERT_TRUE(button->isVisible());
  EXPECT_EQ(button->menu(), nullptr); // an attached menu draws its indicator beside the arrow
  EXPECT_EQ(button->arrowType(), Qt::DownArrow);
  QMenu* menu = Widget<QMenu>("RecentQuestsMenu");
  ClickWidget(button);
  EXPECT_TRUE(menu->isVisible());
  EXPECT_EQ(menu->actions().size(), 1);
  menu->hide();
}

// The second press of a double click lands on "Далее" once the first has
// taken the door; it must not skip the text unread.
TEST_F(WindowView, DoubleClickTakesOneAnswer) {
  Load(SaveDoorQuest());
  Start("Лена");
  QString storyAfterDoubleClick;
  Later([&] {
    QLabel* next = Answer(1);
    const QPointF at = next->rect().center();
    QMouseEvent second(QEvent::MouseButtonDblClick, at, next->mapToGlobal(at), Qt::LeftButton,
                       Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(next, &second);
    QMouseEvent release(QEvent::MouseButtonRelease, at, next->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(next, &release);
    Later([&] {
      storyAfterDoubleClick = Story();
      ClickWidget(Answer(1));
    });
  });
  ClickWidget(Answer(1));
  RunLater();
  EXPECT_EQ(storyAfterDoubleClick, "Дверь скрипит.");
  EXPECT_EQ(Story(), "За дверью темно.");
}

// Beside the window where the screen has room; wholly on the screen always.
TEST_F(WindowView, StoryLogOpensWhollyOnTheScreen) {
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  Window()->move(screen.left(), screen.top());
  App->StoryLog->Open();
  QApplication::processEvents();
  const QRect log = App->StoryLog->frameGeometry();
  EXPECT_TRUE(screen.contains(log))
      << log.x() << "," << log.y() << " " << log.width() << "x" << log.height() << " on "
      << screen.width() << "x" << screen.height();
  App->StoryLog->hide();

  auto fresh = std::make_unique<StoryLogWindow>(App->Platform, *App->Form);
  Window()->move(screen.right() - Window()->width() / 2, screen.top());
  fresh->Open();
  QApplication::processEvents();
  const QRect again = fresh->frameGeometry();
  EXPECT_TRUE(screen.contains(again)) << again.x() << "," << again.y() << " " << again.width()
                                      << "x" << again.height() << " window at " << Window()->x();
  fresh->hide();
}

} // namespace

// The reading view keeps the long first text above the answer and the text
// it led to, and scrolls down to them.
TEST_F(WindowView, TheReadingViewScrollsToTheNewText) {
  App->View->ReadingAction->trigger();
  StartLongQuest();
  QScrollBar* bar = StoryBox()->verticalScrollBar();
  EXPECT_EQ(bar->value(), 0);
  ClickWidget(Answer(1));
  QApplication::processEvents();
  const QString story = Story();
  EXPECT_TRUE(story.startsWith(QStringLiteral("Ночь над Серым мысом"))) << story.toStdString();
  EXPECT_TRUE(story.contains(QStringLiteral("\n\n> Подняться по винтовой лестнице")));
  EXPECT_TRUE(story.contains(QStringLiteral("Конец.")));
  EXPECT_GT(bar->value(), 0);
  EXPECT_EQ(bar->value(), bar->maximum()) << "the new text is short: the end is in view";

  // Back to the designed view: the current text alone.
  App->View->ReadingAction->trigger();
  EXPECT_FALSE(Story().contains(QStringLiteral("Ночь над Серым мысом")));
}
