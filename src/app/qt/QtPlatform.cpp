#include "app/qt/QtPlatform.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFrame>
#include <QGroupBox>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextEdit>
#include <QUrl>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <optional>

#include "app/qt/QtPictures.h"

QString ToQString(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string FromQString(const QString& text) {
  return text.toUtf8().toStdString();
}

namespace {

QColor ToQColor(RgbColor color) {
  return QColor((color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF);
}

// Line breaks as a widget draws them: "\r\n" and a lone "\r" become "\n".
QString DisplayText(const std::string& caption) {
  QString text = ToQString(caption);
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return text;
}

// Only what the font names is set on the widget, so that the rest (the size
// above all) still comes from its parent. A widget at the top of the text
// zoom gets a size even when the font names none.
void ApplyFont(QWidget* widget, const TextFont& font, double zoom, bool zoomRoot) {
  QFont qfont;
  if (!font.Name.empty()) {
    qfont.setFamily(ToQString(font.Name));
  }
  if (font.Size > 0) {
    qfont.setPixelSize(std::max(1, static_cast<int>(std::lround(font.Size * zoom))));
  } else if (zoomRoot && zoom != 1.0) {
    const QFont base = QApplication::font();
    if (base.pixelSize() > 0) {
      qfont.setPixelSize(std::max(1, static_cast<int>(std::lround(base.pixelSize() * zoom))));
    } else {
      qfont.setPointSizeF(base.pointSizeF() * zoom);
    }
  }
  qfont.setUnderline(font.Underline);
  qfont.setBold(font.Bold);
  widget->setFont(qfont);
}

// The interface the platform restyles its controls through.
class QtStyledControl {
public:
  virtual ~QtStyledControl() = default;
  // Fonts and colours again, after the zoom or the colour scheme changed.
  virtual void Restyle() {}
};

// What every wrapped widget shares. The visible and enabled flags are the
// control's own, whatever its parents' state is.
template <class Base, class Widget> class QtControl : public Base, public QtStyledControl {
public:
  QtControl(QtPlatform& platform, Widget* widget, std::string name)
      : Platform(platform), W(widget), ControlName(std::move(name)) {
    W->setObjectName(ToQString(ControlName));
  }
  const std::string& Name() const override { return ControlName; }
  void SetVisible(bool visible) override {
    IsVisible = visible;
    W->setVisible(visible);
    Platform.ControlChanged(this);
  }
  bool Visible() const override { return IsVisible; }
  void SetEnabled(bool enabled) override {
    IsEnabled = enabled;
    W->setEnabled(enabled);
  }
  bool Enabled() const override { return IsEnabled; }
  // The window's logic always sees the place it gave; the layout decides
  // where the widget really goes.
  void SetBounds(const Rect& bounds) override { Platform.PlaceControl(this, bounds); }
  Rect Bounds() const override { return Platform.DesignBounds(this); }
  void SetHint(const std::string& hint) override { W->setToolTip(ToQString(hint)); }
  std::string Hint() const override { return FromQString(W->toolTip()); }
  void Repaint() override { W->repaint(); }

  QtPlatform& Platform;
  Widget* W;

protected:
  std::string ControlName;
  bool IsVisible = true;
  bool IsEnabled = true;
};

// A label that reports the mouse: moves (hover), leaving, and a click when
// the button is released over it. A disabled label reports nothing.
class QtLabelWidget : public QLabel {
public:
  QtLabelWidget(QWidget* parent, QtPlatform& platform) : QLabel(parent), Platform(platform) {
    setMouseTracking(true);
    setTextFormat(Qt::PlainText); // quest texts are never markup for the widget
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setMargin(0);
    setIndent(0);
  }
  Label* Owner = nullptr;

protected:
  void mouseMoveEvent(QMouseEvent* event) override {
    const QPoint p = event->position().toPoint();
    ReportMove(p.x(), p.y());
  }
  void enterEvent(QEnterEvent* event) override {
    const QPoint p = event->position().toPoint();
    ReportMove(p.x(), p.y());
  }
  void leaveEvent(QEvent*) override {
    if (isEnabled() && Owner->OnMouseLeave) {
      Platform.Deliver(Owner->OnMouseLeave);
    }
  }
  void mousePressEvent(QMouseEvent* event) override { Pressed = event->button() == Qt::LeftButton; }
  // The second press of a double click is no click of its own: the answers
  // under the pointer may have changed since the first.
  void mouseDoubleClickEvent(QMouseEvent*) override { Pressed = false; }
  void mouseReleaseEvent(QMouseEvent* event) override {
    const bool click = Pressed && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    Pressed = false;
    if (click && isEnabled() && Owner->OnClick) {
      Platform.Deliver(Owner->OnClick);
    }
  }

private:
  void ReportMove(int x, int y) {
    if (isEnabled() && Owner->OnMouseMove) {
      Label* owner = Owner;
      Platform.Deliver([owner, x, y] { owner->OnMouseMove(x, y); });
    }
  }
  QtPlatform& Platform;
  bool Pressed = false;
};

class QtLabel : public QtControl<Label, QtLabelWidget> {
public:
  using QtControl::QtControl;
  void SetCaption(const std::string& caption) override {
    LabelCaption = caption;
    ShowCaption();
    if (IsAutoSize) {
      FitSize();
    }
    Platform.ControlChanged(this);
    if (Platform.OnLabelCaptionSet) {
      Platform.OnLabelCaptionSet(W, caption);
    }
  }
  const std::string& Caption() const override { return LabelCaption; }
  void SetFont(const TextFont& font) override {
    LabelFont = font;
    Restyle();
    if (IsAutoSize) {
      FitSize();
    }
    Platform.ControlChanged(this);
    // An underlined answer is the highlighted one: keep it in sight.
    if (font.Underline) {
      if (QScrollArea* scroller = ScrollerAbove()) {
        scroller->ensureWidgetVisible(W, 0, 4);
      }
    }
  }
  void Restyle() override {
    ApplyFont(W, LabelFont, Platform.Zoom(), Platform.ScrollerOf(this) != nullptr);
    // Only the active colours: a disabled label keeps the greyed text.
    QPalette palette;
    palette.setColor(QPalette::Active, QPalette::WindowText, Platform.TextColour(LabelFont.Color));
    palette.setColor(QPalette::Inactive, QPalette::WindowText,
                     Platform.TextColour(LabelFont.Color));
    W->setPalette(palette);
    if (Gap > 0) {
      ShowCaption(); // the gap follows the text size
    }
  }
  TextFont Font() const override { return LabelFont; }
  void SetAutoSize(bool autoSize) override {
    IsAutoSize = autoSize;
    if (IsAutoSize) {
      FitSize();
    }
  }
  bool AutoSize() const override { return IsAutoSize; }
  void SetWordWrap(bool wordWrap) override {
    W->setWordWrap(wordWrap);
    Platform.ControlChanged(this);
  }
  void SetAlignment(Alignment alignment) override {
    W->setAlignment((alignment == Alignment::Center ? Qt::AlignHCenter : Qt::AlignLeft) |
                    Qt::AlignTop);
  }
  void SetTransparent(bool transparent) override { W->setAutoFillBackground(!transparent); }
  void SetHandCursor(bool hand) override {
    if (hand) {
      W->setCursor(Qt::PointingHandCursor);
    } else {
      W->unsetCursor();
    }
  }
  void SetLineGap(int pixels) override {
    Gap = pixels;
    ShowCaption();
  }

private:
  // Plain text; with a gap, each line a paragraph of its own with the gap
  // below it (the text escaped: quest texts are never markup).
  void ShowCaption() {
    const QString text = DisplayText(LabelCaption);
    if (Gap <= 0) {
      W->setTextFormat(Qt::PlainText);
      W->setText(text);
      return;
    }
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.back().isEmpty()) {
      lines.removeLast();
    }
    const int gap = static_cast<int>(Gap * Platform.Zoom() + 0.5);
    QString html;
    for (const QString& line : lines) {
      html += QStringLiteral("<p style=\"margin:0 0 %1px 0; white-space:pre-wrap\">%2</p>")
                  .arg(gap)
                  .arg(line.toHtmlEscaped());
    }
    W->setTextFormat(Qt::RichText);
    W->setText(html);
  }

  // The height of the caption wrapped at the label's width, as the label
  // itself lays it out; without wrapping, one line's size.
  void FitSize() {
    Rect r = Platform.DesignBounds(this);
    if (W->wordWrap()) {
      r.Height = QtPlatform::LabelHeight(W, r.Width);
    } else {
      const QSize size = W->sizeHint();
      r.Width = size.width();
      r.Height = size.height();
    }
    Platform.PlaceControl(this, r);
  }
  QScrollArea* ScrollerAbove() const {
    for (QWidget* w = W->parentWidget(); w != nullptr; w = w->parentWidget()) {
      if (auto* scroller = qobject_cast<QScrollArea*>(w)) {
        return scroller;
      }
    }
    return nullptr;
  }
  std::string LabelCaption;
  TextFont LabelFont;
  bool IsAutoSize = false;
  int Gap = 0;
};

class QtButton : public QtControl<Button, QPushButton> {
public:
  QtButton(QtPlatform& platform, QPushButton* widget, std::string name)
      : QtControl(platform, widget, std::move(name)) {
    QObject::connect(W, &QPushButton::clicked, [this] {
      if (OnClick) {
        Platform.Deliver(OnClick);
      }
    });
  }
  void SetCaption(const std::string& caption) override {
    ButtonCaption = caption;
    W->setText(DisplayText(caption));
  }
  std::string Caption() const override { return ButtonCaption; }
  void SetPicture(ButtonPicture picture) override {
    CurrentPicture = picture;
    W->setIcon(PictureIcon(picture));
    W->setIconSize(QSize(24, 24));
  }
  ButtonPicture Picture() const override { return CurrentPicture; }
  void SetFlat(bool flat) override { W->setFlat(flat); }

private:
  std::string ButtonCaption;
  ButtonPicture CurrentPicture = ButtonPicture::None;
};

class QtShapeWidget : public QWidget {
public:
  QtShapeWidget(QWidget* parent, QtPlatform& platform) : QWidget(parent), Platform(platform) {}
  RgbColor Brush = WhiteColor;
  RgbColor Pen = BlackColor;

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), Platform.ShapeColour(Brush));
    painter.setPen(Platform.ShapeColour(Pen));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
  }

private:
  QtPlatform& Platform;
};

class QtShape : public QtControl<Shape, QtShapeWidget> {
public:
  using QtControl::QtControl;
  void Restyle() override { W->update(); }
  void SetBrushColor(RgbColor color) override {
    W->Brush = color;
    W->update();
  }
  RgbColor BrushColor() const override { return W->Brush; }
  void SetPenColor(RgbColor color) override {
    W->Pen = color;
    W->update();
  }
};

// What both kinds of panel keep: the caption and font as set; each kind
// shows its caption in its own way.
template <class Widget> class QtPanelControl : public QtControl<Panel, Widget> {
public:
  using QtControl<Panel, Widget>::QtControl;
  std::string Caption() const override { return PanelCaption; }
  void SetFont(const TextFont& font) override {
    PanelFont = font;
    Restyle();
    this->Platform.ControlChanged(this);
  }
  TextFont Font() const override { return PanelFont; }
  void Restyle() override { ApplyFont(this->W, PanelFont, this->Platform.Zoom(), true); }

protected:
  std::string PanelCaption;

private:
  TextFont PanelFont;
};

class QtGroupBox : public QtPanelControl<QGroupBox> {
public:
  using QtPanelControl::QtPanelControl;
  void SetCaption(const std::string& caption) override {
    PanelCaption = caption;
    W->setTitle(ToQString(caption));
  }
};

// A raised panel with its caption centred.
class QtPanelWidget : public QFrame {
public:
  explicit QtPanelWidget(QWidget* parent) : QFrame(parent) {
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);
    setAutoFillBackground(true);
  }
  QString Caption;

protected:
  void paintEvent(QPaintEvent* event) override {
    QFrame::paintEvent(event);
    if (!Caption.isEmpty()) {
      QPainter painter(this);
      painter.drawText(rect(), Qt::AlignCenter, Caption);
    }
  }
};

class QtPanel : public QtPanelControl<QtPanelWidget> {
public:
  using QtPanelControl::QtPanelControl;
  void SetCaption(const std::string& caption) override {
    PanelCaption = caption;
    W->Caption = DisplayText(caption);
    W->update();
  }
};

// The story box. The document holds the text with each "\r\n" as one
// paragraph break, so positions of the kept text are mapped before use.
class QtRichTextBox : public QtControl<RichTextBox, QTextEdit> {
public:
  QtRichTextBox(QtPlatform& platform, QTextEdit* widget, std::string name)
      : QtControl(platform, widget, std::move(name)) {
    W->setReadOnly(true);
    W->setFrameShape(QFrame::NoFrame);
    W->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    W->setTabChangesFocus(false);
    W->setAcceptRichText(false);
    W->setUndoRedoEnabled(false);
    W->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // A quest dropped on the story is meant for the window, not the text.
    W->setAcceptDrops(false);
    SetText(u"");
  }
  void SetText(const std::u16string& text) override {
    BoxText = text;
    DocumentPosition.assign(text.size() + 1, 0);
    QString shown;
    shown.reserve(static_cast<qsizetype>(text.size()));
    int position = 0;
    for (size_t i = 0; i < text.size(); ++i) {
      DocumentPosition[i] = position;
      const char16_t unit = text[i];
      if (unit == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
        continue; // the "\n" that follows makes the one break
      }
      shown.append(unit == u'\r' ? QChar(u'\n') : QChar(unit));
      ++position;
    }
    DocumentPosition[text.size()] = position;
    W->setPlainText(shown);
    Coloured.clear();
    ColourAll();
    W->moveCursor(QTextCursor::Start);
    SelectionStart = 0;
    SelectionLength = 0;
  }
  std::u16string Text() const override { return BoxText; }
  void SelectAll() override { Select(0, static_cast<int>(BoxText.size())); }
  void Select(int start, int length) override {
    const int size = static_cast<int>(BoxText.size());
    SelectionStart = std::clamp(start, 0, size);
    SelectionLength = std::clamp(length, 0, size - SelectionStart);
  }
  void ClearSelection() override { SelectionLength = 0; }
  int SelStart() const override { return SelectionStart; }
  int SelLength() const override { return SelectionLength; }
  // Colours the document directly: the engine's selections are a means of
  // colouring, not something the reader should see or be scrolled to.
  void SetSelectionColor(RgbColor color) override {
    const int from = DocumentPosition[SelectionStart];
    const int to = DocumentPosition[SelectionStart + SelectionLength];
    if (from == to) {
      return;
    }
    Coloured.push_back({from, to, color});
    ColourSpan(from, to, color);
  }
  void SetTypingColor(RgbColor color) override {
    TypingColor = color;
    W->setTextColor(Platform.TextColour(color));
  }
  // The line of the position at the top, unless the text below it is short:
  // then the end of the text at the bottom.
  void ScrollToShow(int start) override {
    const int size = static_cast<int>(BoxText.size());
    QTextCursor cursor(W->document());
    cursor.setPosition(DocumentPosition[std::clamp(start, 0, size)]);
    W->setTextCursor(cursor);
    QScrollBar* bar = W->verticalScrollBar();
    const int top = bar->value() + W->cursorRect(cursor).top() -
                    static_cast<int>(W->document()->documentMargin());
    bar->setValue(std::clamp(top, 0, bar->maximum()));
  }
  void Restyle() override {
    ApplyFont(W, TextFont{}, Platform.Zoom(), true);
    W->setTextColor(Platform.TextColour(TypingColor));
    ColourAll();
    for (const Span& span : Coloured) {
      ColourSpan(span.From, span.To, span.Colour);
    }
  }

private:
  struct Span {
    int From;
    int To;
    RgbColor Colour;
  };
  // The whole text in the typing colour, unless that is the default black
  // of the light scheme, which the document has already.
  void ColourAll() {
    if (TypingColor == BlackColor && !Platform.DarkColours() && Coloured.empty()) {
      return;
    }
    QTextCursor all(W->document());
    all.select(QTextCursor::Document);
    QTextCharFormat format;
    format.setForeground(Platform.TextColour(TypingColor));
    all.mergeCharFormat(format);
  }
  void ColourSpan(int from, int to, RgbColor color) {
    QTextCursor cursor(W->document());
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    QTextCharFormat format;
    format.setForeground(Platform.TextColour(color));
    cursor.mergeCharFormat(format);
  }
  std::vector<Span> Coloured; // the coloured spans of the text, in order
  std::u16string BoxText;
  std::vector<int> DocumentPosition; // document position of each unit of BoxText
  int SelectionStart = 0;
  int SelectionLength = 0;
  RgbColor TypingColor = BlackColor;
};

// "Quest Map|*.qm" -> "Quest Map (*.qm)".
QStringList NameFilters(const std::string& filter) {
  const QStringList parts = ToQString(filter).split(QLatin1Char('|'));
  QStringList filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString patterns = parts[i + 1];
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    filters << QStringLiteral("%1 (%2)").arg(parts[i], patterns);
  }
  return filters;
}

class QtFileOpenDialog : public FileOpenDialog {
public:
  QtFileOpenDialog(QtPlatform& platform) : Platform(platform) {}
  bool Execute() override {
    if (std::optional<std::string> preset = Platform.TakePresetFile()) {
      FileName = *preset;
      return true;
    }
    QFileDialog dialog(Platform.MainWidget(), QString(), ToQString(InitialFolder));
    dialog.setObjectName(QStringLiteral("OpenDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(NameFilters(Filter));
    QString suffix = ToQString(DefaultExtension);
    suffix.remove(QStringLiteral("*."));
    dialog.setDefaultSuffix(suffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
      return false;
    }
    FileName = FromQString(dialog.selectedFiles().first());
    return true;
  }

private:
  QtPlatform& Platform;
};

} // namespace

// The top-level widget. Closing it by the user or by Close runs OnClose once.
class QtMainWidget : public QWidget {
public:
  QtMainWidget(QtPlatform& platform, TopLevelWindow& window) : Platform(platform), Window(window) {
    setObjectName(QStringLiteral("PlayerWindow"));
    setWindowIcon(WindowIcon());
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAcceptDrops(true);
  }
  bool IsClosed = false;

protected:
  // One quest map file at a time, as the open dialog chooses one.
  void dragEnterEvent(QDragEnterEvent* event) override { dragMoveEvent(event); }
  void dragMoveEvent(QDragMoveEvent* event) override {
    if (!DroppedQuest(event->mimeData()).isEmpty()) {
      event->acceptProposedAction();
    }
  }
  void dropEvent(QDropEvent* event) override {
    const QString file = DroppedQuest(event->mimeData());
    if (file.isEmpty() || IsClosed || !Platform.OnFileDropped) {
      return;
    }
    event->acceptProposedAction();
    const std::string name = FromQString(file);
    Platform.Deliver([this, name] { Platform.OnFileDropped(name); });
  }

  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    Platform.Arrange();
  }

  // OnClose runs while the window still counts as open, as in the headless
  // backend; a Close from inside it changes nothing more.
  void closeEvent(QCloseEvent* event) override {
    if (!IsClosed && !Closing) {
      Closing = true;
      Platform.Deliver(Window.OnClose);
      Closing = false;
      IsClosed = true;
    }
    event->accept();
  }

private:
  static QString DroppedQuest(const QMimeData* data) {
    if (data == nullptr || !data->hasUrls() || data->urls().size() != 1) {
      return QString();
    }
    const QUrl url = data->urls().first();
    const QString file = url.toLocalFile();
    if (!url.isLocalFile() || !file.endsWith(QStringLiteral(".qm"), Qt::CaseInsensitive)) {
      return QString();
    }
    return file;
  }

  QtPlatform& Platform;
  TopLevelWindow& Window;
  bool Closing = false;
};

// The window's keys, whichever of its controls has the focus: a key the
// game knows goes to the window's key event and no further (so Space never
// presses a focused button, nor Up scrolls the story); other keys and keys
// meant for a dialog or a menu go their usual way.
class QtKeyFilter : public QObject {
public:
  QtKeyFilter(QtPlatform& platform) : Platform(platform) {}

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Wheel && watched->isWidgetType()) {
      return ZoomWheel(static_cast<QWidget*>(watched), *static_cast<QWheelEvent*>(event));
    }
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) {
      return false;
    }
    auto* widget = static_cast<QWidget*>(watched);
    if (widget->window() != Platform.MainWidget() || QApplication::activeModalWidget() != nullptr ||
        QApplication::activePopupWidget() != nullptr) {
      return false;
    }
    const std::optional<Key> key = GameKey(*static_cast<QKeyEvent*>(event));
    TopLevelWindow& window = Platform.Window();
    if (!key || !window.OnKey || window.Closed()) {
      return false;
    }
    Platform.Deliver([&window, key] { window.OnKey(*key); });
    return true;
  }

private:
  // Ctrl and the wheel zoom the texts wherever the pointer is in the window
  // (the story box would otherwise zoom only itself).
  bool ZoomWheel(QWidget* widget, const QWheelEvent& event) {
    if (widget->window() != Platform.MainWidget() || !(event.modifiers() & Qt::ControlModifier) ||
        !Platform.OnZoomWheel) {
      return false;
    }
    WheelTurn += event.angleDelta().y();
    const int steps = WheelTurn / 120;
    if (steps != 0) {
      WheelTurn -= steps * 120;
      Platform.OnZoomWheel(steps);
    }
    return true;
  }
  int WheelTurn = 0;

  static std::optional<Key> GameKey(const QKeyEvent& event) {
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    if (modifiers == Qt::ControlModifier) {
      switch (event.key()) {
      case Qt::Key_O:
        return Key::CtrlO;
      case Qt::Key_N:
        return Key::CtrlN;
      default:
        return std::nullopt;
      }
    }
    if (modifiers != Qt::NoModifier) {
      return std::nullopt;
    }
    const int key = event.key();
    if (key >= Qt::Key_1 && key <= Qt::Key_8) {
      return static_cast<Key>(static_cast<int>(Key::Digit1) + (key - Qt::Key_1));
    }
    switch (key) {
    case Qt::Key_Up:
      return Key::Up;
    case Qt::Key_Down:
      return Key::Down;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return Key::Enter;
    case Qt::Key_Space:
      return Key::Space;
    case Qt::Key_Backspace:
      return Key::Backspace;
    default:
      return std::nullopt;
    }
  }

  QtPlatform& Platform;
};

class QtTopLevelWindow : public QtControl<TopLevelWindow, QtMainWidget> {
public:
  QtTopLevelWindow(QtPlatform& platform)
      : QtControl(platform, new QtMainWidget(platform, *this), "PlayerWindow"), Widget(W) {
    IsVisible = false;
  }
  ~QtTopLevelWindow() override { delete Widget; }
  void SetCaption(const std::string& caption) override {
    WindowCaption = caption;
    W->setWindowTitle(ToQString(caption));
    if (Platform.OnCaptionSet) {
      Platform.OnCaptionSet(caption);
    }
  }
  std::string Caption() const override { return WindowCaption; }
  // The size the window was designed at: it opens so and may grow.
  void SetClientSize(int width, int height) override {
    Platform.SetDesignSize(width, height);
    W->setMinimumSize(width, height);
    W->resize(width, height);
  }
  void SetShowHint(bool) override {} // tool tips are always on
  void Show() override {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen != nullptr && Platform.CentresOnShow()) {
      QRect frame = W->frameGeometry();
      frame.moveCenter(screen->availableGeometry().center());
      W->move(frame.topLeft());
    }
    IsVisible = true;
    W->show();
    if (OnShow) {
      OnShow();
    }
  }
  void Close() override { W->close(); }
  bool Closed() const override { return W->IsClosed; }

private:
  QtMainWidget* Widget;
  std::string WindowCaption;
};

QtPlatform::QtPlatform()
    : MainWindow(std::make_unique<QtTopLevelWindow>(*this)),
      KeyFilter(std::make_unique<QtKeyFilter>(*this)) {
  QCoreApplication::instance()->installEventFilter(KeyFilter.get());
}

QtPlatform::~QtPlatform() {
  QCoreApplication::instance()->removeEventFilter(KeyFilter.get());
  Controls.clear();
  MainWindow.reset();
}

TopLevelWindow& QtPlatform::Window() {
  return *MainWindow;
}

QWidget* QtPlatform::MainWidget() const {
  return MainWindow->W;
}

QWidget* QtPlatform::WidgetOf(const Control* control) const {
  if (control == MainWindow.get()) {
    return MainWindow->W;
  }
  auto found = Widgets.find(control);
  return found != Widgets.end() ? found->second : nullptr;
}

// A group box's children go into its scrolled contents.
QWidget* QtPlatform::ParentWidget(Control* parent) const {
  if (parent == nullptr || parent == MainWindow.get()) {
    return MainWindow->W;
  }
  const auto place = Places.find(parent);
  if (place != Places.end() && place->second.Content != nullptr) {
    return place->second.Content;
  }
  auto found = Widgets.find(parent);
  return found != Widgets.end() ? found->second : MainWindow->W;
}

template <class T> T* QtPlatform::Keep(std::unique_ptr<T> control, QWidget* widget) {
  T* result = control.get();
  Widgets[result] = widget;
  Placement& place = Places[result];
  if (place.Outer == nullptr) {
    place.Outer = widget;
  }
  Controls.push_back(std::move(control));
  return result;
}

namespace {

// A scroll area that draws nothing of its own, so that what it shows looks
// as if it lay on the window itself; it scrolls only when the contents are
// taller than it is.
QScrollArea* PlainScroller(QWidget* parent) {
  auto* scroller = new QScrollArea(parent);
  scroller->setFrameShape(QFrame::NoFrame);
  scroller->setWidgetResizable(false);
  scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  scroller->setFocusPolicy(Qt::NoFocus);
  scroller->setAutoFillBackground(false);
  scroller->viewport()->setAutoFillBackground(false);
  return scroller;
}

} // namespace

Label* QtPlatform::CreateLabel(Control* parent, const std::string& name) {
  const bool onWindow = parent == nullptr || parent == MainWindow.get();
  QScrollArea* scroller = onWindow ? PlainScroller(MainWindow->W) : nullptr;
  auto* widget = new QtLabelWidget(onWindow ? scroller : ParentWidget(parent), *this);
  auto label = std::make_unique<QtLabel>(*this, widget, name);
  widget->Owner = label.get();
  Placement& place = Places[label.get()];
  place.Parent = onWindow ? nullptr : parent;
  place.IsLabel = true;
  if (scroller != nullptr) {
    scroller->setObjectName(ToQString(name + "Scroller"));
    scroller->setWidget(widget);
    place.Outer = scroller;
    place.Scroller = scroller;
  }
  return Keep(std::move(label), widget);
}

namespace {

// A flat button's disabled text in a grey that still reads on the band
// (3:1 at least, in either scheme), so a disabled button shows, plainly inert.
void KeepDisabledTextVisible(QPushButton* button, bool dark) {
  QPalette palette; // only this role is its own: the others follow the window
  palette.setColor(QPalette::Disabled, QPalette::ButtonText,
                   dark ? QColor(0xA0, 0xA0, 0xA0) : QColor(0x60, 0x60, 0x60));
  button->setPalette(palette);
}

} // namespace

Button* QtPlatform::CreateButton(Control* parent, const std::string& name) {
  auto* widget = new QPushButton(ParentWidget(parent));
  KeepDisabledTextVisible(widget, Dark);
  Button* button = Keep(std::make_unique<QtButton>(*this, widget, name), widget);
  Places[button].Parent = parent == MainWindow.get() ? nullptr : parent;
  return button;
}

Shape* QtPlatform::CreateShape(Control* parent, const std::string& name) {
  auto* widget = new QtShapeWidget(ParentWidget(parent), *this);
  Shape* shape = Keep(std::make_unique<QtShape>(*this, widget, name), widget);
  Places[shape].Parent = parent == MainWindow.get() ? nullptr : parent;
  return shape;
}

// Its children live in a scroll area that covers the whole box.
Panel* QtPlatform::CreateGroupBox(Control* parent, const std::string& name) {
  auto* widget = new QGroupBox(ParentWidget(parent));
  QScrollArea* scroller = PlainScroller(widget);
  scroller->setObjectName(ToQString(name + "Scroller"));
  auto* content = new QWidget;
  content->setObjectName(ToQString(name + "Content"));
  scroller->setWidget(content);
  Panel* group = Keep(std::make_unique<QtGroupBox>(*this, widget, name), widget);
  Placement& place = Places[group];
  place.Parent = parent == MainWindow.get() ? nullptr : parent;
  place.Scroller = scroller;
  place.Content = content;
  place.IsGroup = true;
  return group;
}

Panel* QtPlatform::CreatePanel(Control* parent, const std::string& name) {
  auto* widget = new QtPanelWidget(ParentWidget(parent));
  Panel* panel = Keep(std::make_unique<QtPanel>(*this, widget, name), widget);
  Places[panel].Parent = parent == MainWindow.get() ? nullptr : parent;
  return panel;
}

RichTextBox* QtPlatform::CreateRichTextBox(Control* parent, const std::string& name) {
  auto* widget = new QTextEdit(ParentWidget(parent));
  RichTextBox* box = Keep(std::make_unique<QtRichTextBox>(*this, widget, name), widget);
  Places[box].Parent = parent == MainWindow.get() ? nullptr : parent;
  return box;
}

// --- Layout

void QtPlatform::SetDesignSize(int width, int height) {
  DesignWidth = width;
  DesignHeight = height;
}

Rect QtPlatform::DesignBounds(const Control* control) const {
  const auto found = Places.find(control);
  return found != Places.end() ? found->second.Design : Rect{};
}

void QtPlatform::PlaceControl(const Control* control, const Rect& bounds) {
  const auto found = Places.find(control);
  if (found == Places.end()) {
    return;
  }
  found->second.Design = bounds;
  ControlChanged(control);
}

void QtPlatform::ControlChanged(const Control* control) {
  const auto found = Places.find(control);
  if (found == Places.end() || Arranging) {
    return;
  }
  Arranging = true;
  if (found->second.Parent != nullptr && Places.count(found->second.Parent) != 0 &&
      Places.at(found->second.Parent).IsGroup) {
    ArrangeGroup(found->second.Parent);
  } else {
    ArrangeOne(control);
  }
  Arranging = false;
}

void QtPlatform::Arrange() {
  if (Arranging) {
    return;
  }
  Arranging = true;
  for (const std::unique_ptr<Control>& control : Controls) {
    ArrangeOne(control.get());
  }
  Arranging = false;
}

bool QtPlatform::Identity() const {
  return TextZoom == 1.0 && (DesignWidth == 0 || (MainWindow->W->width() == DesignWidth &&
                                                  MainWindow->W->height() == DesignHeight));
}

int QtPlatform::LabelHeight(QWidget* label, int width) {
  auto* qlabel = static_cast<QLabel*>(label);
  if (!qlabel->wordWrap()) {
    return qlabel->sizeHint().height();
  }
  return qlabel->text().isEmpty() ? qlabel->fontMetrics().height()
                                  : qlabel->heightForWidth(std::max(1, width));
}

int QtPlatform::MeasuredHeight(const Control* label, int width) {
  Placement& place = Places.at(label);
  auto* widget = static_cast<QLabel*>(Widgets.at(label));
  if (place.MeasuredWidth != width || place.MeasuredText != widget->text() ||
      place.MeasuredFont != widget->font()) {
    place.MeasuredText = widget->text();
    place.MeasuredFont = widget->font();
    place.MeasuredWidth = width;
    place.MeasuredHeight = LabelHeight(widget, width);
  }
  return place.MeasuredHeight;
}

// The window's growth beyond its design size goes to the story and the
// panel (shared as their widths are) and to the story and the answers
// (shared as their heights are); the button band only widens.
QRect QtPlatform::GrownRect(const std::string& name, const Rect& d) const {
  QRect rect(d.Left, d.Top, std::max(0, d.Width), std::max(0, d.Height));
  if (DesignWidth == 0) {
    return rect;
  }
  const int dx = std::max(0, MainWindow->W->width() - DesignWidth);
  const int dy = std::max(0, MainWindow->W->height() - DesignHeight);
  const int panelWidth = dx * 189 / 709;
  const int storyWidth = dx - panelWidth;
  const int storyHeight = dy * 235 / 459;
  const int answersHeight = dy - storyHeight;
  if (name == "ToolbarBand") {
    rect.setWidth(rect.width() + dx);
  } else if (name == "StoryFrame" || name == "StoryShadow" || name == "StoryBox") {
    rect.setSize(rect.size() + QSize(storyWidth, storyHeight));
  } else if (name == "ParameterPanel") {
    rect.translate(storyWidth, 0);
    rect.setSize(rect.size() + QSize(panelWidth, storyHeight));
  } else if (name == "AnswerBox") {
    rect.translate(0, storyHeight);
    rect.setSize(rect.size() + QSize(dx, answersHeight));
  } else if (name == "StatusPanel") {
    rect.translate(storyWidth / 2, storyHeight / 2);
  }
  return rect;
}

void QtPlatform::ArrangeOne(const Control* control) {
  const Placement& place = Places.at(control);
  if (place.Parent != nullptr && Places.count(place.Parent) != 0 &&
      Places.at(place.Parent).IsGroup) {
    return; // placed with its group
  }
  const QRect rect = place.Parent == nullptr
                         ? GrownRect(control->Name(), place.Design)
                         : QRect(place.Design.Left, place.Design.Top,
                                 std::max(0, place.Design.Width), std::max(0, place.Design.Height));
  if (place.IsLabel && place.Scroller != nullptr) {
    ArrangeScrolledLabel(control, rect);
    return;
  }
  place.Outer->setGeometry(rect);
  if (place.IsGroup) {
    ArrangeGroup(control);
  }
}

// A label on the window fills its place; taller than that, it scrolls.
void QtPlatform::ArrangeScrolledLabel(const Control* label, const QRect& rect) {
  const Placement& place = Places.at(label);
  place.Scroller->setGeometry(rect);
  QWidget* widget = Widgets.at(label);
  // Resized only: the scroll area keeps the label where it is scrolled to.
  if (LabelHeight(widget, rect.width()) <= rect.height()) {
    widget->resize(rect.width(), rect.height());
    return;
  }
  const int width =
      std::max(1, rect.width() - place.Scroller->verticalScrollBar()->sizeHint().width());
  widget->resize(width, LabelHeight(widget, width));
}

// The labels of a group keep their places while those fit the box without
// overlapping; at another size or zoom they take the slots the window gives
// them at its design size, from the top of the box, each centred in its
// slot (a grown box leaves its new room below them); when
// they do not fit so, they stand one under the other and the box scrolls.
void QtPlatform::ArrangeGroup(const Control* group) {
  const Placement& box = Places.at(group);
  const QSize outer = box.Outer->size();
  box.Scroller->setGeometry(0, 0, outer.width(), outer.height());
  std::vector<const Control*> labels;
  std::vector<const Control*> others;
  for (const std::unique_ptr<Control>& control : Controls) {
    const Placement& place = Places.at(control.get());
    if (place.Parent != group) {
      continue;
    }
    if (place.IsLabel && control->Visible()) {
      labels.push_back(control.get());
    } else if (!place.IsLabel) {
      others.push_back(control.get());
    }
  }
  const bool identity = Identity();
  const int extraWidth = outer.width() - box.Design.Width;
  auto designRect = [](const Rect& d) {
    return QRect(d.Left, d.Top, std::max(0, d.Width), std::max(0, d.Height));
  };
  std::vector<QRect> rects;
  for (size_t i = 0; i < labels.size(); ++i) {
    const Rect& d = Places.at(labels[i]).Design;
    if (identity) {
      rects.push_back(designRect(d));
      continue;
    }
    const int width = std::clamp(d.Width + extraWidth, 1, std::max(1, outer.width() - d.Left));
    const int height = MeasuredHeight(labels[i], width);
    // Slots as at the design size: a taller box leaves the room below.
    const int slot =
        (std::min(outer.height(), box.Design.Height) - 10) / static_cast<int>(labels.size());
    rects.emplace_back(d.Left, slot * static_cast<int>(i) + 9 + (slot - height) / 2, width, height);
  }
  bool fits = true;
  for (size_t i = 0; i < rects.size(); ++i) {
    if (rects[i].top() < 0 || rects[i].bottom() >= outer.height() ||
        (i > 0 && rects[i].top() <= rects[i - 1].bottom())) {
      fits = false;
    }
  }
  int contentWidth = outer.width();
  int contentHeight = outer.height();
  if (!fits) {
    // Measured once without and, when that is too tall, once with the
    // scroll bar beside them.
    const int gap = std::max(4, Widgets.at(labels.front())->fontMetrics().height() / 2);
    for (int pass = 0; pass < 2; ++pass) {
      rects.clear();
      int top = 9;
      for (const Control* label : labels) {
        const Rect& d = Places.at(label).Design;
        const int width = std::max(1, contentWidth - d.Left - 9);
        const int height = MeasuredHeight(label, width);
        rects.emplace_back(d.Left, top, width, height);
        top += height + gap;
      }
      contentHeight = std::max(outer.height(), top - gap + 9);
      if (contentHeight <= outer.height() || pass == 1) {
        break;
      }
      contentWidth = outer.width() - box.Scroller->verticalScrollBar()->sizeHint().width();
    }
  }
  box.Content->resize(contentWidth, contentHeight);
  for (size_t i = 0; i < labels.size(); ++i) {
    Widgets.at(labels[i])->setGeometry(rects[i]);
  }
  for (const Control* other : others) {
    const Rect& d = Places.at(other).Design;
    const bool fillsTheBox =
        d.Left == 0 && d.Top == 0 && d.Width == box.Design.Width && d.Height == box.Design.Height;
    Places.at(other).Outer->setGeometry(fillsTheBox ? QRect(0, 0, contentWidth, contentHeight)
                                                    : designRect(d));
  }
}

QScrollArea* QtPlatform::ScrollerOf(const Control* control) const {
  const auto found = Places.find(control);
  return found != Places.end() ? found->second.Scroller : nullptr;
}

// --- Zoom and colours

void QtPlatform::SetZoom(double zoom) {
  TextZoom = std::clamp(zoom, 0.5, 4.0);
  RestyleAll();
  Arrange();
}

void QtPlatform::SetDarkColours(bool dark) {
  Dark = dark;
  RestyleAll();
  for (const auto& [control, widget] : Widgets) {
    if (auto* button = qobject_cast<QPushButton*>(widget)) {
      KeepDisabledTextVisible(button, dark);
    }
  }
  MainWindow->W->update();
}

void QtPlatform::RestyleAll() {
  for (const std::unique_ptr<Control>& control : Controls) {
    if (auto* styled = dynamic_cast<QtStyledControl*>(control.get())) {
      styled->Restyle();
    }
  }
}

// The dark scheme keeps the window's meaning: values stay blue, the
// highlight stays a darker blue than they are, shadows stay dark.
QColor QtPlatform::TextColour(RgbColor colour) const {
  if (!Dark) {
    return ToQColor(colour);
  }
  switch (colour) {
  case BlackColor:
    return QColor(0xE6, 0xE6, 0xE6);
  case BlueColor:
    return QColor(0x6C, 0xB4, 0xFF);
  case NavyColor:
    return QColor(0xA8, 0xD4, 0xFF);
  default:
    return ToQColor(colour);
  }
}

QColor QtPlatform::ShapeColour(RgbColor colour) const {
  if (!Dark) {
    return ToQColor(colour);
  }
  switch (colour) {
  case WhiteColor:
    return QColor(0x24, 0x24, 0x26);
  case SilverColor:
    return QColor(0x3A, 0x3A, 0x3E);
  case BlackColor:
    return QColor(0x00, 0x00, 0x00);
  default:
    return ToQColor(colour);
  }
}

std::unique_ptr<FileOpenDialog> QtPlatform::CreateFileOpenDialog() {
  return std::make_unique<QtFileOpenDialog>(*this);
}

std::optional<std::string> QtPlatform::TakePresetFile() {
  std::optional<std::string> file = std::move(PresetFile);
  PresetFile.reset();
  return file;
}

// Titled with the program's name, as message boxes of the application are.
void QtPlatform::ShowMessage(const std::string& text, MessageKind kind) {
  QString title = QCoreApplication::applicationName();
  if (title.isEmpty()) {
    title = MainWindow->W->windowTitle();
  }
  QMessageBox box(kind == MessageKind::Error ? QMessageBox::Critical : QMessageBox::NoIcon, title,
                  ToQString(text), QMessageBox::Ok, MainWindow->W);
  box.setObjectName(QStringLiteral("MessageBox"));
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

void QtPlatform::ShowError(const std::string& title, const std::string& text) {
  QMessageBox box(QMessageBox::Critical, ToQString(title), ToQString(text), QMessageBox::Ok,
                  MainWindow->W->isVisible() ? MainWindow->W : nullptr);
  box.setObjectName(QStringLiteral("ErrorBox"));
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

bool QtPlatform::AskForText(const std::string& caption, const std::string& prompt,
                            std::string& value) {
  QInputDialog dialog(MainWindow->W);
  dialog.setObjectName(QStringLiteral("InputBox"));
  dialog.setWindowTitle(ToQString(caption));
  dialog.setLabelText(ToQString(prompt));
  dialog.setTextValue(ToQString(value));
  if (dialog.exec() != QDialog::Accepted) {
    return false;
  }
  value = FromQString(dialog.textValue());
  return true;
}

bool QtPlatform::AskYesNo(const std::string& title, const std::string& text,
                          DefaultAnswer defaultAnswer) {
  QMessageBox box(QMessageBox::Question, ToQString(title), ToQString(text),
                  QMessageBox::Yes | QMessageBox::No, MainWindow->W);
  box.setObjectName(QStringLiteral("QuestionBox"));
  box.setTextFormat(Qt::PlainText);
  box.button(QMessageBox::Yes)->setText(QStringLiteral("Да"));
  box.button(QMessageBox::No)->setText(QStringLiteral("Нет"));
  box.setDefaultButton(defaultAnswer == DefaultAnswer::No ? QMessageBox::No : QMessageBox::Yes);
  box.setEscapeButton(QMessageBox::No);
  return box.exec() == QMessageBox::Yes;
}

int QtPlatform::Run() {
  if (MainWindow->Closed()) {
    return 0;
  }
  return QApplication::exec();
}
