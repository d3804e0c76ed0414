#pragma once
// The platform layer: the few controls, dialogs and the message loop that
// the player window needs, as plain interfaces. The window draws only on
// these; a headless backend (app/Headless.h) keeps the controls as state for
// scripted play and tests, and the Qt backend (app/qt) shows real widgets.
//
// Conventions:
// - Positions are left, top, width, height in pixels, relative to the parent
//   control (the window's client area when the parent is null).
// - Captions, hints and message texts are 8-bit strings in the system code
//   page (UTF-8 here). The story box holds UTF-16 text, because its ranges are
//   counted in UTF-16 units.
// - Every control is created by PlatformLayer and owned by it; the pointers stay
//   valid for the platform's lifetime.
// - Event callbacks run on the window's thread through PlatformLayer's event
//   delivery (see "Events" below). A hidden or disabled control gets no
//   click or mouse event.
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// 0xRRGGBB. The constants are the colours the window uses.
using RgbColor = uint32_t;
constexpr RgbColor BlackColor = 0x000000;
constexpr RgbColor WhiteColor = 0xFFFFFF;
constexpr RgbColor SilverColor = 0xC0C0C0;
constexpr RgbColor GrayColor = 0x808080;
constexpr RgbColor BlueColor = 0x0000FF; // substituted values in the story box
constexpr RgbColor NavyColor = 0x000080; // the answer under the mouse

struct Rect {
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
  bool operator==(const Rect&) const = default;
};

struct TextFont {
  std::string Name; // empty: the parent's face
  int Size = 0;     // pixels; 0: the parent's size
  RgbColor Color = BlackColor;
  bool Underline = false;
  bool Bold = false;
  bool operator==(const TextFont&) const = default;
};

enum class Alignment { Left, Center };

// What a message box says about its text: an error carries the error icon.
enum class MessageKind { Information, Error };

// The button a question box starts on (Enter takes it).
enum class DefaultAnswer { Yes, No };

// Pictures drawn by the backend on the picture buttons.
enum class ButtonPicture { None, LoadQuest, StartGame };

class Control {
public:
  virtual ~Control() = default;
  Control() = default;
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  virtual const std::string& Name() const = 0;
  virtual void SetVisible(bool visible) = 0;
  virtual bool Visible() const = 0;
  virtual void SetEnabled(bool enabled) = 0;
  virtual bool Enabled() const = 0;
  virtual void SetBounds(const Rect& bounds) = 0;
  virtual Rect Bounds() const = 0;
  virtual void SetHint(const std::string& hint) = 0;
  virtual std::string Hint() const = 0;
  // Paints the control now, without waiting for the event loop (the wait
  // notice shown while a game is prepared).
  virtual void Repaint() = 0;

  // Convenience on top of SetBounds.
  void SetLeft(int left);
  void SetTop(int top);
  void SetWidth(int width);
  void SetHeight(int height);
};

// A text label. With AutoSize on, assigning the caption fits the height to the
// caption wrapped at the current width (WordWrap on) or fits both width and
// height to one line (WordWrap off). Turning AutoSize off keeps the size.
class Label : public Control {
public:
  virtual void SetCaption(const std::string& caption) = 0;
  // The caption as last set, read without a copy (answers are laid out
  // again on every click).
  virtual const std::string& Caption() const = 0;
  virtual void SetFont(const TextFont& font) = 0;
  virtual TextFont Font() const = 0;
  virtual void SetAutoSize(bool autoSize) = 0;
  virtual bool AutoSize() const = 0;
  virtual void SetWordWrap(bool wordWrap) = 0;
  virtual void SetAlignment(Alignment alignment) = 0;
  virtual void SetTransparent(bool transparent) = 0;
  virtual void SetHandCursor(bool hand) = 0;
  // Space in pixels (at the designed text size) below each line of the
  // caption, so that a line the width wraps stays apart from the next one.
  virtual void SetLineGap(int pixels) = 0;

  std::function<void()> OnClick;
  // x, y relative to the label.
  std::function<void(int x, int y)> OnMouseMove;
  std::function<void()> OnMouseLeave;
};

// A push button, a button with a picture or a flat speed button.
class Button : public Control {
public:
  virtual void SetCaption(const std::string& caption) = 0;
  virtual std::string Caption() const = 0;
  virtual void SetPicture(ButtonPicture picture) = 0;
  virtual ButtonPicture Picture() const = 0;
  virtual void SetFlat(bool flat) = 0;

  std::function<void()> OnClick;
};

// A filled rectangle.
class Shape : public Control {
public:
  virtual void SetBrushColor(RgbColor color) = 0;
  virtual RgbColor BrushColor() const = 0;
  virtual void SetPenColor(RgbColor color) = 0;
};

// A group box or a raised panel: a container with a caption and a font its
// children inherit.
class Panel : public Control {
public:
  virtual void SetCaption(const std::string& caption) = 0;
  virtual std::string Caption() const = 0;
  virtual void SetFont(const TextFont& font) = 0;
  virtual TextFont Font() const = 0;
};

// The read-only story box. Positions are 0-based UTF-16 units of Text();
// the text is kept exactly as set (line breaks "\r\n" count two units).
// Colouring applies to the current selection; SetText makes all text the
// typing colour and drops all colouring.
class RichTextBox : public Control {
public:
  virtual void SetText(const std::u16string& text) = 0;
  virtual std::u16string Text() const = 0;
  virtual void SelectAll() = 0;
  // Clamped to the text; a zero length selects nothing but still counts as
  // a selection that can be "coloured" (the engine colours empty spans).
  virtual void Select(int start, int length) = 0;
  virtual void ClearSelection() = 0;
  virtual int SelStart() const = 0;
  virtual int SelLength() const = 0;
  virtual void SetSelectionColor(RgbColor color) = 0;
  // The colour of text typed or set next.
  virtual void SetTypingColor(RgbColor color) = 0;
  // Scrolls so that the text from position start (0-based) is in view, as
  // far up the box as the text below it allows. A new text starts at the top.
  virtual void ScrollToShow(int start) = 0;
};

// The open-file dialog. Filter in the form "Quest Map|*.qm" (description,
// bar, patterns separated by ';'; further pairs after another bar).
class FileOpenDialog {
public:
  virtual ~FileOpenDialog() = default;
  std::string Filter;
  std::string DefaultExtension;
  std::string InitialFolder; // empty: the backend's default folder
  std::string FileName;      // the chosen file's full name after Execute
  // Runs the dialog modally; true when the user chose a file.
  virtual bool Execute() = 0;
};

// The keys the window reacts to; the backend maps its own key codes to these
// and passes no other key on.
enum class Key {
  Digit1,
  Digit2,
  Digit3,
  Digit4,
  Digit5,
  Digit6,
  Digit7,
  Digit8,
  Up,
  Down,
  Enter,
  Space,
  Backspace,
  CtrlO, // load a quest
  CtrlN, // start a new game
};

// The main window. Closing it (by the user or by Close) ends the program once
// the current event has been handled; OnClose runs first, either way.
class TopLevelWindow : public Control {
public:
  virtual void SetCaption(const std::string& caption) = 0;
  virtual std::string Caption() const = 0;
  // The size the window is designed at, centred on the desktop when shown.
  // A backend may let the user enlarge it; the controls' Bounds stay as set.
  virtual void SetClientSize(int width, int height) = 0;
  virtual void SetShowHint(bool showHint) = 0;
  // Shows the window; OnShow runs (at once in the headless backend).
  virtual void Show() = 0;
  virtual void Close() = 0;
  virtual bool Closed() const = 0;

  std::function<void()> OnShow;
  std::function<void()> OnClose;
  // A key pressed while the window (or any control in it) has the focus.
  std::function<void(Key)> OnKey;
};

// The application object: control factory, dialogs and the message loop.
//
// Events. Every callback runs through Deliver: an exception escaping it is
// shown in a message box with its text and the window goes on (as the GUI
// framework does). The engine never waits inside an event: a turn
// that waits for "Далее" returns, suspended in the game, and the click on
// "Далее" is an event like any other.
class PlatformLayer {
public:
  virtual ~PlatformLayer() = default;

  virtual TopLevelWindow& Window() = 0;
  // parent == nullptr: a child of the window's client area. name identifies
  // the control in tests ("AnswerLabel1", "StoryBox", ...).
  virtual Label* CreateLabel(Control* parent, const std::string& name) = 0;
  virtual Button* CreateButton(Control* parent, const std::string& name) = 0;
  virtual Shape* CreateShape(Control* parent, const std::string& name) = 0;
  // A group box (caption drawn in its frame) or a raised panel.
  virtual Panel* CreateGroupBox(Control* parent, const std::string& name) = 0;
  virtual Panel* CreatePanel(Control* parent, const std::string& name) = 0;
  // No border, read-only, vertical scroll bar always shown, selection kept
  // visible, accepts tabs.
  virtual RichTextBox* CreateRichTextBox(Control* parent, const std::string& name) = 0;
  virtual std::unique_ptr<FileOpenDialog> CreateFileOpenDialog() = 0;

  // A modal message box with an OK button, titled with the program's name.
  void ShowMessage(const std::string& text) { ShowMessage(text, MessageKind::Information); }
  virtual void ShowMessage(const std::string& text, MessageKind kind) = 0;
  // A modal error box with its own title ("Application Error" at start-up).
  virtual void ShowError(const std::string& title, const std::string& text) = 0;
  // A modal text-input box; false when cancelled (value is then unchanged).
  virtual bool AskForText(const std::string& caption, const std::string& prompt,
                          std::string& value) = 0;
  // A modal question with the buttons yes and no, titled title; true for
  // yes. Closing the box counts as no.
  bool AskYesNo(const std::string& title, const std::string& text) {
    return AskYesNo(title, text, DefaultAnswer::Yes);
  }
  virtual bool AskYesNo(const std::string& title, const std::string& text,
                        DefaultAnswer defaultAnswer) = 0;

  // Runs the message loop until the window is closed (Qt); returns at once
  // in the headless backend, whose events come from its driver.
  virtual int Run() = 0;

  // Delivers one event: runs handler; once the outermost one is done, the
  // window is idle again (OnIdle). Backends and drivers deliver every user
  // event through it.
  void Deliver(const std::function<void()>& handler);
  // True while an event is being delivered.
  bool Delivering() const { return DeliveryDepth > 0; }
  // Called once an outermost event is done: the window waits for its user
  // again (a scripted user acts then).
  std::function<void()> OnIdle;

private:
  void RunOne(const std::function<void()>& handler);
  int DeliveryDepth = 0;
};
