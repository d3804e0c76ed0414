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
#include <QTextCursor>
#include <QTextEdit>
#include <QUrl>
#include <algorithm>
#include <optional>

#include "app/qt/QtPictures.h"

QString ToQString(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string FromQString(const QString& text) {
  return text.toUtf8().toStdString();
}

namespace {

QColor ToQColor(TColor color) {
  return QColor((color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF);
}

// Line breaks as a widget draws them: "\r\n" and a lone "\r" become "\n".
QString DisplayText(const std::string& caption) {
  QString text = ToQString(caption);
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return text;
}

void ApplyFont(QWidget* widget, const TFont& font) {
  QFont qfont = widget->font();
  if (!font.Name.empty()) {
    qfont.setFamily(ToQString(font.Name));
  }
  if (font.Size > 0) {
    qfont.setPixelSize(font.Size);
  }
  qfont.setUnderline(font.Underline);
  qfont.setBold(font.Bold);
  widget->setFont(qfont);
}

// What every wrapped widget shares. The visible and enabled flags are the
// control's own, whatever its parents' state is.
template <class Base, class Widget> class TQtControl : public Base {
public:
  TQtControl(TQtPlatform& platform, Widget* widget, std::string name)
      : Platform(platform), W(widget), ControlName(std::move(name)) {
    W->setObjectName(ToQString(ControlName));
  }
  const std::string& Name() const override { return ControlName; }
  void SetVisible(bool visible) override {
    IsVisible = visible;
    W->setVisible(visible);
  }
  bool Visible() const override { return IsVisible; }
  void SetEnabled(bool enabled) override {
    IsEnabled = enabled;
    W->setEnabled(enabled);
  }
  bool Enabled() const override { return IsEnabled; }
  void SetBounds(const TBounds& bounds) override {
    W->setGeometry(bounds.Left, bounds.Top, std::max(0, bounds.Width), std::max(0, bounds.Height));
  }
  TBounds Bounds() const override {
    const QRect r = W->geometry();
    return {r.x(), r.y(), r.width(), r.height()};
  }
  void SetHint(const std::string& hint) override { W->setToolTip(ToQString(hint)); }
  std::string Hint() const override { return FromQString(W->toolTip()); }
  void Repaint() override { W->repaint(); }

  TQtPlatform& Platform;
  Widget* W;

protected:
  std::string ControlName;
  bool IsVisible = true;
  bool IsEnabled = true;
};

// A label that reports the mouse: moves (hover), leaving, and a click when
// the button is released over it. A disabled label reports nothing.
class TQtLabelWidget : public QLabel {
public:
  TQtLabelWidget(QWidget* parent, TQtPlatform& platform) : QLabel(parent), Platform(platform) {
    setMouseTracking(true);
    setTextFormat(Qt::PlainText); // quest texts are never markup for the widget
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setMargin(0);
    setIndent(0);
  }
  TLabel* Owner = nullptr;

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
      TLabel* owner = Owner;
      Platform.Deliver([owner, x, y] { owner->OnMouseMove(x, y); });
    }
  }
  TQtPlatform& Platform;
  bool Pressed = false;
};

class TQtLabel : public TQtControl<TLabel, TQtLabelWidget> {
public:
  using TQtControl::TQtControl;
  void SetCaption(const std::string& caption) override {
    LabelCaption = caption;
    W->setText(DisplayText(caption));
    if (IsAutoSize) {
      FitSize();
    }
    if (Platform.OnLabelCaptionSet) {
      Platform.OnLabelCaptionSet(W, caption);
    }
  }
  std::string Caption() const override { return LabelCaption; }
  void SetFont(const TFont& font) override {
    LabelFont = font;
    ApplyFont(W, font);
    // Only the active colours: a disabled label keeps the greyed text.
    QPalette palette = W->palette();
    palette.setColor(QPalette::Active, QPalette::WindowText, ToQColor(font.Color));
    palette.setColor(QPalette::Inactive, QPalette::WindowText, ToQColor(font.Color));
    W->setPalette(palette);
    if (IsAutoSize) {
      FitSize();
    }
  }
  TFont Font() const override { return LabelFont; }
  void SetAutoSize(bool autoSize) override {
    IsAutoSize = autoSize;
    if (IsAutoSize) {
      FitSize();
    }
  }
  bool AutoSize() const override { return IsAutoSize; }
  void SetWordWrap(bool wordWrap) override { W->setWordWrap(wordWrap); }
  void SetAlignment(TAlignment alignment) override {
    W->setAlignment((alignment == TAlignment::Center ? Qt::AlignHCenter : Qt::AlignLeft) |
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

private:
  // The height of the caption wrapped at the label's width, as the label
  // itself lays it out; without wrapping, one line's size.
  void FitSize() {
    const QRect r = W->geometry();
    if (W->wordWrap()) {
      const int height = W->text().isEmpty() ? W->fontMetrics().height()
                                             : W->heightForWidth(std::max(1, r.width()));
      W->setGeometry(r.x(), r.y(), r.width(), height);
    } else {
      const QSize size = W->sizeHint();
      W->setGeometry(r.x(), r.y(), size.width(), size.height());
    }
  }
  std::string LabelCaption;
  TFont LabelFont;
  bool IsAutoSize = false;
};

class TQtButton : public TQtControl<TButton, QPushButton> {
public:
  TQtButton(TQtPlatform& platform, QPushButton* widget, std::string name)
      : TQtControl(platform, widget, std::move(name)) {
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
  void SetPicture(TButtonPicture picture) override {
    ButtonPicture = picture;
    W->setIcon(PictureIcon(picture));
    W->setIconSize(QSize(24, 24));
  }
  TButtonPicture Picture() const override { return ButtonPicture; }
  void SetFlat(bool flat) override { W->setFlat(flat); }

private:
  std::string ButtonCaption;
  TButtonPicture ButtonPicture = TButtonPicture::None;
};

class TQtShapeWidget : public QWidget {
public:
  using QWidget::QWidget;
  TColor Brush = clWhite;
  TColor Pen = clBlack;

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), ToQColor(Brush));
    painter.setPen(ToQColor(Pen));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
  }
};

class TQtShape : public TQtControl<TShape, TQtShapeWidget> {
public:
  using TQtControl::TQtControl;
  void SetBrushColor(TColor color) override {
    W->Brush = color;
    W->update();
  }
  TColor BrushColor() const override { return W->Brush; }
  void SetPenColor(TColor color) override {
    W->Pen = color;
    W->update();
  }
};

// What both kinds of panel keep: the caption and font as set; each kind
// shows its caption in its own way.
template <class Widget> class TQtPanelControl : public TQtControl<TPanel, Widget> {
public:
  using TQtControl<TPanel, Widget>::TQtControl;
  std::string Caption() const override { return PanelCaption; }
  void SetFont(const TFont& font) override {
    PanelFont = font;
    ApplyFont(this->W, font);
  }
  TFont Font() const override { return PanelFont; }

protected:
  std::string PanelCaption;

private:
  TFont PanelFont;
};

class TQtGroupBox : public TQtPanelControl<QGroupBox> {
public:
  using TQtPanelControl::TQtPanelControl;
  void SetCaption(const std::string& caption) override {
    PanelCaption = caption;
    W->setTitle(ToQString(caption));
  }
};

// A raised panel with its caption centred.
class TQtPanelWidget : public QFrame {
public:
  explicit TQtPanelWidget(QWidget* parent) : QFrame(parent) {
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

class TQtPanel : public TQtPanelControl<TQtPanelWidget> {
public:
  using TQtPanelControl::TQtPanelControl;
  void SetCaption(const std::string& caption) override {
    PanelCaption = caption;
    W->Caption = DisplayText(caption);
    W->update();
  }
};

// The story box. The document holds the text with each "\r\n" as one
// paragraph break, so positions of the kept text are mapped before use.
class TQtRichEdit : public TQtControl<TRichEdit, QTextEdit> {
public:
  TQtRichEdit(TQtPlatform& platform, QTextEdit* widget, std::string name)
      : TQtControl(platform, widget, std::move(name)) {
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
    if (TypingColor != clBlack) {
      QTextCursor all(W->document());
      all.select(QTextCursor::Document);
      QTextCharFormat format;
      format.setForeground(ToQColor(TypingColor));
      all.mergeCharFormat(format);
    }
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
  void SetSelectionColor(TColor color) override {
    const int from = DocumentPosition[SelectionStart];
    const int to = DocumentPosition[SelectionStart + SelectionLength];
    if (from == to) {
      return;
    }
    QTextCursor cursor(W->document());
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    QTextCharFormat format;
    format.setForeground(ToQColor(color));
    cursor.mergeCharFormat(format);
  }
  void SetTypingColor(TColor color) override {
    TypingColor = color;
    W->setTextColor(ToQColor(color));
  }

private:
  std::u16string BoxText;
  std::vector<int> DocumentPosition; // document position of each unit of BoxText
  int SelectionStart = 0;
  int SelectionLength = 0;
  TColor TypingColor = clBlack;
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

class TQtOpenDialog : public TOpenDialog {
public:
  TQtOpenDialog(TQtPlatform& platform) : Platform(platform) {}
  bool Execute() override {
    if (std::optional<std::string> preset = Platform.TakePresetFile()) {
      FileName = *preset;
      return true;
    }
    QFileDialog dialog(Platform.MainWidget(), QString(), ToQString(InitialDir));
    dialog.setObjectName(QStringLiteral("OpenDialog1"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(NameFilters(Filter));
    QString suffix = ToQString(DefaultExt);
    suffix.remove(QStringLiteral("*."));
    dialog.setDefaultSuffix(suffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
      return false;
    }
    FileName = FromQString(dialog.selectedFiles().first());
    return true;
  }

private:
  TQtPlatform& Platform;
};

} // namespace

// The top-level widget. Closing it by the user or by Close runs OnClose once.
class TQtMainWidget : public QWidget {
public:
  TQtMainWidget(TQtPlatform& platform, TWindow& window) : Platform(platform), Window(window) {
    setObjectName(QStringLiteral("Form6"));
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

  TQtPlatform& Platform;
  TWindow& Window;
  bool Closing = false;
};

// The window's keys, whichever of its controls has the focus: a key the
// game knows goes to the window's key event and no further (so Space never
// presses a focused button, nor Up scrolls the story); other keys and keys
// meant for a dialog or a menu go their usual way.
class TQtKeyFilter : public QObject {
public:
  TQtKeyFilter(TQtPlatform& platform) : Platform(platform) {}

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) {
      return false;
    }
    auto* widget = static_cast<QWidget*>(watched);
    if (widget->window() != Platform.MainWidget() || QApplication::activeModalWidget() != nullptr ||
        QApplication::activePopupWidget() != nullptr) {
      return false;
    }
    const std::optional<TKey> key = GameKey(*static_cast<QKeyEvent*>(event));
    TWindow& window = Platform.Window();
    if (!key || !window.OnKey || window.Closed()) {
      return false;
    }
    Platform.Deliver([&window, key] { window.OnKey(*key); });
    return true;
  }

private:
  static std::optional<TKey> GameKey(const QKeyEvent& event) {
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    if (modifiers == Qt::ControlModifier) {
      switch (event.key()) {
      case Qt::Key_O:
        return TKey::CtrlO;
      case Qt::Key_N:
        return TKey::CtrlN;
      default:
        return std::nullopt;
      }
    }
    if (modifiers != Qt::NoModifier) {
      return std::nullopt;
    }
    const int key = event.key();
    if (key >= Qt::Key_1 && key <= Qt::Key_8) {
      return static_cast<TKey>(static_cast<int>(TKey::Digit1) + (key - Qt::Key_1));
    }
    switch (key) {
    case Qt::Key_Up:
      return TKey::Up;
    case Qt::Key_Down:
      return TKey::Down;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return TKey::Enter;
    case Qt::Key_Space:
      return TKey::Space;
    case Qt::Key_Backspace:
      return TKey::Backspace;
    default:
      return std::nullopt;
    }
  }

  TQtPlatform& Platform;
};

class TQtWindow : public TQtControl<TWindow, TQtMainWidget> {
public:
  TQtWindow(TQtPlatform& platform)
      : TQtControl(platform, new TQtMainWidget(platform, *this), "Form6"), Widget(W) {
    IsVisible = false;
  }
  ~TQtWindow() override { delete Widget; }
  void SetCaption(const std::string& caption) override {
    WindowCaption = caption;
    W->setWindowTitle(ToQString(caption));
    if (Platform.OnCaptionSet) {
      Platform.OnCaptionSet(caption);
    }
  }
  std::string Caption() const override { return WindowCaption; }
  void SetClientSize(int width, int height) override { W->setFixedSize(width, height); }
  void SetShowHint(bool) override {} // tool tips are always on
  void Show() override {
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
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
  TQtMainWidget* Widget;
  std::string WindowCaption;
};

TQtPlatform::TQtPlatform()
    : MainWindow(std::make_unique<TQtWindow>(*this)),
      KeyFilter(std::make_unique<TQtKeyFilter>(*this)) {
  QCoreApplication::instance()->installEventFilter(KeyFilter.get());
}

TQtPlatform::~TQtPlatform() {
  QCoreApplication::instance()->removeEventFilter(KeyFilter.get());
  Controls.clear();
  MainWindow.reset();
}

TWindow& TQtPlatform::Window() {
  return *MainWindow;
}

QWidget* TQtPlatform::MainWidget() const {
  return MainWindow->W;
}

QWidget* TQtPlatform::WidgetOf(const TControl* control) const {
  if (control == MainWindow.get()) {
    return MainWindow->W;
  }
  auto found = Widgets.find(control);
  return found != Widgets.end() ? found->second : nullptr;
}

QWidget* TQtPlatform::ParentWidget(TControl* parent) const {
  if (parent == nullptr || parent == MainWindow.get()) {
    return MainWindow->W;
  }
  auto found = Widgets.find(parent);
  return found != Widgets.end() ? found->second : MainWindow->W;
}

template <class T> T* TQtPlatform::Keep(std::unique_ptr<T> control, QWidget* widget) {
  T* result = control.get();
  Widgets[result] = widget;
  Controls.push_back(std::move(control));
  return result;
}

TLabel* TQtPlatform::CreateLabel(TControl* parent, const std::string& name) {
  auto* widget = new TQtLabelWidget(ParentWidget(parent), *this);
  auto label = std::make_unique<TQtLabel>(*this, widget, name);
  widget->Owner = label.get();
  return Keep(std::move(label), widget);
}

TButton* TQtPlatform::CreateButton(TControl* parent, const std::string& name) {
  auto* widget = new QPushButton(ParentWidget(parent));
  return Keep(std::make_unique<TQtButton>(*this, widget, name), widget);
}

TShape* TQtPlatform::CreateShape(TControl* parent, const std::string& name) {
  auto* widget = new TQtShapeWidget(ParentWidget(parent));
  return Keep(std::make_unique<TQtShape>(*this, widget, name), widget);
}

TPanel* TQtPlatform::CreateGroupBox(TControl* parent, const std::string& name) {
  auto* widget = new QGroupBox(ParentWidget(parent));
  return Keep(std::make_unique<TQtGroupBox>(*this, widget, name), widget);
}

TPanel* TQtPlatform::CreatePanel(TControl* parent, const std::string& name) {
  auto* widget = new TQtPanelWidget(ParentWidget(parent));
  return Keep(std::make_unique<TQtPanel>(*this, widget, name), widget);
}

TRichEdit* TQtPlatform::CreateRichEdit(TControl* parent, const std::string& name) {
  auto* widget = new QTextEdit(ParentWidget(parent));
  return Keep(std::make_unique<TQtRichEdit>(*this, widget, name), widget);
}

std::unique_ptr<TOpenDialog> TQtPlatform::CreateOpenDialog() {
  return std::make_unique<TQtOpenDialog>(*this);
}

std::optional<std::string> TQtPlatform::TakePresetFile() {
  std::optional<std::string> file = std::move(PresetFile);
  PresetFile.reset();
  return file;
}

// Titled with the program's name, as message boxes of the application are.
void TQtPlatform::ShowMessage(const std::string& text) {
  QString title = QCoreApplication::applicationName();
  if (title.isEmpty()) {
    title = MainWindow->W->windowTitle();
  }
  QMessageBox box(QMessageBox::NoIcon, title, ToQString(text), QMessageBox::Ok, MainWindow->W);
  box.setObjectName(QStringLiteral("MessageBox"));
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

void TQtPlatform::ShowError(const std::string& title, const std::string& text) {
  QMessageBox box(QMessageBox::Critical, ToQString(title), ToQString(text), QMessageBox::Ok,
                  MainWindow->W->isVisible() ? MainWindow->W : nullptr);
  box.setObjectName(QStringLiteral("ErrorBox"));
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

bool TQtPlatform::InputQuery(const std::string& caption, const std::string& prompt,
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

bool TQtPlatform::AskYesNo(const std::string& title, const std::string& text) {
  QMessageBox box(QMessageBox::Question, ToQString(title), ToQString(text),
                  QMessageBox::Yes | QMessageBox::No, MainWindow->W);
  box.setObjectName(QStringLiteral("QuestionBox"));
  box.setTextFormat(Qt::PlainText);
  box.button(QMessageBox::Yes)->setText(QStringLiteral("Да"));
  box.button(QMessageBox::No)->setText(QStringLiteral("Нет"));
  box.setDefaultButton(QMessageBox::Yes);
  box.setEscapeButton(QMessageBox::No);
  return box.exec() == QMessageBox::Yes;
}

void TQtPlatform::ProcessMessages() {
  if (MainWindow->Closed()) {
    return;
  }
  QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

int TQtPlatform::Run() {
  if (MainWindow->Closed()) {
    return 0;
  }
  return QApplication::exec();
}
