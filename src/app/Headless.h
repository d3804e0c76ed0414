#pragma once
// The headless backend: every control is plain state, dialogs answer from a
// script, and a driver plays the user (clicks, mouse moves, keys). Scripted
// play and the window's tests run on it.
//
// Label height model (deterministic, used with AutoSize): every character
// (code point) of the caption is HeadlessCharWidth pixels wide and a line is
// HeadlessLineHeight pixels high. With WordWrap the caption is broken
// greedily at blanks so that each line fits the label's width; a word wider
// than a line is broken between characters; "\n" (or "\r\n") always breaks.
// An empty caption is one line high. Without WordWrap the caption is one
// line and the width is fitted to it.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/Platform.h"

constexpr int HeadlessCharWidth = 6;
constexpr int HeadlessLineHeight = 13;

// The height a caption takes in the model above, wrapped at width.
int HeadlessWrappedHeight(const std::string& caption, int width);

// Fields and behaviour every headless control shares.
template <class Base> class HeadlessControl : public Base {
public:
  explicit HeadlessControl(std::string name) : ControlName(std::move(name)) {}
  const std::string& Name() const override { return ControlName; }
  void SetVisible(bool visible) override { IsVisible = visible; }
  bool Visible() const override { return IsVisible; }
  void SetEnabled(bool enabled) override { IsEnabled = enabled; }
  bool Enabled() const override { return IsEnabled; }
  void SetBounds(const Rect& bounds) override { ControlBounds = bounds; }
  Rect Bounds() const override { return ControlBounds; }
  void SetHint(const std::string& hint) override { ControlHint = hint; }
  std::string Hint() const override { return ControlHint; }
  void Repaint() override { ++RepaintCount; }

  int RepaintCount = 0;

protected:
  std::string ControlName;
  bool IsVisible = true;
  bool IsEnabled = true;
  Rect ControlBounds;
  std::string ControlHint;
};

class HeadlessLabel : public HeadlessControl<Label> {
public:
  using HeadlessControl::HeadlessControl;
  void SetCaption(const std::string& caption) override;
  const std::string& Caption() const override { return LabelCaption; }
  void SetFont(const TextFont& font) override { LabelFont = font; }
  TextFont Font() const override { return LabelFont; }
  void SetAutoSize(bool autoSize) override;
  bool AutoSize() const override { return IsAutoSize; }
  void SetWordWrap(bool wordWrap) override { IsWordWrap = wordWrap; }
  void SetAlignment(Alignment alignment) override { LabelAlignment = alignment; }
  void SetTransparent(bool transparent) override { IsTransparent = transparent; }
  void SetHandCursor(bool hand) override { IsHandCursor = hand; }
  void SetLineGap(int pixels) override { Gap = pixels; }

  bool WordWrap() const { return IsWordWrap; }
  int LineGap() const { return Gap; }
  Alignment TextAlignment() const { return LabelAlignment; }
  bool HandCursor() const { return IsHandCursor; }

private:
  void FitSize();
  std::string LabelCaption;
  std::string MeasuredCaption; // the last wrapped measurement
  int MeasuredWidth = -1;
  int MeasuredHeight = 0;
  TextFont LabelFont;
  bool IsAutoSize = false;
  bool IsWordWrap = false;
  Alignment LabelAlignment = Alignment::Left;
  bool IsTransparent = false;
  bool IsHandCursor = false;
  int Gap = 0;
};

class HeadlessButton : public HeadlessControl<Button> {
public:
  using HeadlessControl::HeadlessControl;
  void SetCaption(const std::string& caption) override { ButtonCaption = caption; }
  std::string Caption() const override { return ButtonCaption; }
  void SetPicture(ButtonPicture picture) override { CurrentPicture = picture; }
  ButtonPicture Picture() const override { return CurrentPicture; }
  void SetFlat(bool flat) override { IsFlat = flat; }
  bool Flat() const { return IsFlat; }

private:
  std::string ButtonCaption;
  ButtonPicture CurrentPicture = ButtonPicture::None;
  bool IsFlat = false;
};

class HeadlessShape : public HeadlessControl<Shape> {
public:
  using HeadlessControl::HeadlessControl;
  void SetBrushColor(RgbColor color) override { Brush = color; }
  RgbColor BrushColor() const override { return Brush; }
  void SetPenColor(RgbColor color) override { Pen = color; }
  RgbColor PenColor() const { return Pen; }

private:
  RgbColor Brush = WhiteColor;
  RgbColor Pen = BlackColor;
};

class HeadlessPanel : public HeadlessControl<Panel> {
public:
  HeadlessPanel(std::string name, bool groupBox)
      : HeadlessControl(std::move(name)), IsGroupBox(groupBox) {}
  void SetCaption(const std::string& caption) override { PanelCaption = caption; }
  std::string Caption() const override { return PanelCaption; }
  void SetFont(const TextFont& font) override { PanelFont = font; }
  TextFont Font() const override { return PanelFont; }
  const bool IsGroupBox;

private:
  std::string PanelCaption;
  TextFont PanelFont;
};

// One colouring of the story box: the selection when it was coloured.
struct ColouredRange {
  int Start = 0; // 0-based
  int Length = 0;
  RgbColor Color = BlackColor;
  bool operator==(const ColouredRange&) const = default;
};

class HeadlessRichTextBox : public HeadlessControl<RichTextBox> {
public:
  using HeadlessControl::HeadlessControl;
  void SetText(const std::u16string& text) override;
  std::u16string Text() const override { return BoxText; }
  void SelectAll() override;
  void Select(int start, int length) override;
  void ClearSelection() override;
  int SelStart() const override { return SelectionStart; }
  int SelLength() const override { return SelectionLength; }
  void SetSelectionColor(RgbColor color) override;
  void SetTypingColor(RgbColor color) override { TypingColor = color; }
  void ScrollToShow(int start) override { ShownFrom = start; }

  // Where the box was scrolled to last: 0 after a new text.
  int ScrolledTo() const { return ShownFrom; }
  // Every colouring since the text was last set, in order, empty ones too.
  const std::vector<ColouredRange>& Colourings() const { return ColouringLog; }
  // The blue colourings as 1-based [start, length] pairs, in order.
  std::vector<std::pair<int, int>> BlueRanges() const;
  // The colour of the UTF-16 unit at a 0-based position.
  RgbColor ColorAt(int position) const;

private:
  std::u16string BoxText;
  // The colour of a unit is that of the last colouring over it, else the
  // typing colour the text was set with: no colour is kept per unit, so a
  // long text costs the box no more than itself.
  RgbColor BaseColor = BlackColor;
  std::vector<ColouredRange> ColouringLog;
  int SelectionStart = 0;
  int SelectionLength = 0;
  int ShownFrom = 0;
  RgbColor TypingColor = BlackColor;
};

class HeadlessTopLevelWindow : public HeadlessControl<TopLevelWindow> {
public:
  HeadlessTopLevelWindow() : HeadlessControl("PlayerWindow") {}
  void SetCaption(const std::string& caption) override { WindowCaption = caption; }
  std::string Caption() const override { return WindowCaption; }
  void SetClientSize(int width, int height) override;
  void SetShowHint(bool showHint) override { IsShowHint = showHint; }
  void Show() override;
  void Close() override;
  bool Closed() const override { return IsClosed; }
  bool ShowHint() const { return IsShowHint; }

  PlatformLayer* Platform = nullptr;

private:
  std::string WindowCaption;
  bool IsShowHint = false;
  bool IsClosed = false;
  bool Closing = false;
};

// The open dialog answers with the platform's scripted choice.
class HeadlessPlatform;
class HeadlessFileOpenDialog : public FileOpenDialog {
public:
  explicit HeadlessFileOpenDialog(HeadlessPlatform& platform) : Owner(platform) {}
  bool Execute() override;

private:
  HeadlessPlatform& Owner;
};

struct HeadlessMessage {
  std::string Title; // empty for ShowMessage
  std::string Text;
  MessageKind Kind = MessageKind::Information; // ShowError: Error
  DefaultAnswer Default = DefaultAnswer::Yes;  // questions only
};

struct HeadlessDialogRun {
  std::string Filter;
  std::string DefaultExtension;
  std::string InitialFolder;
};

struct HeadlessTextRequest {
  std::string Caption;
  std::string Prompt;
  std::string Default;
};

class HeadlessPlatform : public PlatformLayer {
public:
  HeadlessPlatform();
  ~HeadlessPlatform() override;

  TopLevelWindow& Window() override { return MainWindow; }
  Label* CreateLabel(Control* parent, const std::string& name) override;
  Button* CreateButton(Control* parent, const std::string& name) override;
  Shape* CreateShape(Control* parent, const std::string& name) override;
  Panel* CreateGroupBox(Control* parent, const std::string& name) override;
  Panel* CreatePanel(Control* parent, const std::string& name) override;
  RichTextBox* CreateRichTextBox(Control* parent, const std::string& name) override;
  std::unique_ptr<FileOpenDialog> CreateFileOpenDialog() override;

  // Recorded, then passed to OnMessage; answered at once.
  using PlatformLayer::AskYesNo;
  using PlatformLayer::ShowMessage;
  void ShowMessage(const std::string& text, MessageKind kind) override;
  void ShowError(const std::string& title, const std::string& text) override;
  bool AskForText(const std::string& caption, const std::string& prompt,
                  std::string& value) override;
  // Recorded in Questions; answered by OnAskYesNo when set, else by
  // YesNoAnswer.
  bool AskYesNo(const std::string& title, const std::string& text,
                DefaultAnswer defaultAnswer) override;
  int Run() override { return 0; }

  // The script.
  // The file the open dialog chooses; nullopt cancels it.
  std::optional<std::string> OpenDialogAnswer;
  // What every name box answers; nullopt cancels it. OnAskForText, when
  // set, answers instead.
  std::optional<std::string> InputAnswer;
  std::function<std::optional<std::string>(const HeadlessTextRequest&)> OnAskForText;
  // What every yes/no question answers (no, unless a script says yes).
  bool YesNoAnswer = false;
  std::function<bool(const HeadlessMessage&)> OnAskYesNo;
  // Called for every message box as it is shown.
  std::function<void(const HeadlessMessage&)> OnMessage;

  // What happened.
  std::vector<HeadlessMessage> Messages;
  std::vector<HeadlessTextRequest> InputQueries;
  std::vector<HeadlessMessage> Questions;
  std::vector<HeadlessDialogRun> OpenDialogsRun; // as they were when executed

  // The driver: acts as a user would. A control that is hidden (itself or a
  // parent) or disabled, or any control once the window is closed, ignores
  // the action; the result says whether it was performed.
  bool Click(Control* control);
  bool MouseMove(Label* label, int x = 1, int y = 1);
  bool MouseLeave(Label* label);
  // A key pressed in the window; ignored once the window is closed.
  bool PressKey(Key key);
  // Closes the window as the user would (OnClose, then closed).
  void CloseByUser();
  bool CanReceiveInput(const Control* control) const;

  // Controls by name; nullptr when there is none (or of another class).
  Control* Find(const std::string& name) const;
  HeadlessLabel* FindLabel(const std::string& name) const;
  HeadlessButton* FindButton(const std::string& name) const;
  HeadlessRichTextBox* FindRichTextBox(const std::string& name) const;
  HeadlessPanel* FindPanel(const std::string& name) const;
  HeadlessShape* FindShape(const std::string& name) const;
  HeadlessTopLevelWindow& HeadlessWindow() { return MainWindow; }

private:
  friend class HeadlessFileOpenDialog;
  template <class T, class... Args>
  T* Add(Control* parent, const std::string& name, Args&&... args);
  const Control* ParentOf(const Control* control) const;

  HeadlessTopLevelWindow MainWindow;
  std::vector<std::unique_ptr<Control>> Controls;
  std::map<std::string, Control*> ByName;
  std::map<const Control*, Control*> Parents;
};
