#pragma once
// The headless backend: every control is plain state, dialogs answer from a
// script, and a driver plays the user (clicks, mouse moves, the pump of the
// continue wait). Scripted play and the engine's tests run on it.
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
template <class Base> class THeadlessControl : public Base {
public:
  explicit THeadlessControl(std::string name) : ControlName(std::move(name)) {}
  const std::string& Name() const override { return ControlName; }
  void SetVisible(bool visible) override { IsVisible = visible; }
  bool Visible() const override { return IsVisible; }
  void SetEnabled(bool enabled) override { IsEnabled = enabled; }
  bool Enabled() const override { return IsEnabled; }
  void SetBounds(const TBounds& bounds) override { ControlBounds = bounds; }
  TBounds Bounds() const override { return ControlBounds; }
  void SetHint(const std::string& hint) override { ControlHint = hint; }
  std::string Hint() const override { return ControlHint; }
  void Repaint() override { ++RepaintCount; }

  int RepaintCount = 0;

protected:
  std::string ControlName;
  bool IsVisible = true;
  bool IsEnabled = true;
  TBounds ControlBounds;
  std::string ControlHint;
};

class THeadlessLabel : public THeadlessControl<TLabel> {
public:
  using THeadlessControl::THeadlessControl;
  void SetCaption(const std::string& caption) override;
  const std::string& Caption() const override { return LabelCaption; }
  void SetFont(const TFont& font) override { LabelFont = font; }
  TFont Font() const override { return LabelFont; }
  void SetAutoSize(bool autoSize) override;
  bool AutoSize() const override { return IsAutoSize; }
  void SetWordWrap(bool wordWrap) override { IsWordWrap = wordWrap; }
  void SetAlignment(TAlignment alignment) override { LabelAlignment = alignment; }
  void SetTransparent(bool transparent) override { IsTransparent = transparent; }
  void SetHandCursor(bool hand) override { IsHandCursor = hand; }

  bool WordWrap() const { return IsWordWrap; }
  TAlignment Alignment() const { return LabelAlignment; }
  bool HandCursor() const { return IsHandCursor; }

private:
  void FitSize();
  std::string LabelCaption;
  std::string MeasuredCaption; // the last wrapped measurement
  int MeasuredWidth = -1;
  int MeasuredHeight = 0;
  TFont LabelFont;
  bool IsAutoSize = false;
  bool IsWordWrap = false;
  TAlignment LabelAlignment = TAlignment::Left;
  bool IsTransparent = false;
  bool IsHandCursor = false;
};

class THeadlessButton : public THeadlessControl<TButton> {
public:
  using THeadlessControl::THeadlessControl;
  void SetCaption(const std::string& caption) override { ButtonCaption = caption; }
  std::string Caption() const override { return ButtonCaption; }
  void SetPicture(TButtonPicture picture) override { ButtonPicture = picture; }
  TButtonPicture Picture() const override { return ButtonPicture; }
  void SetFlat(bool flat) override { IsFlat = flat; }
  bool Flat() const { return IsFlat; }

private:
  std::string ButtonCaption;
  TButtonPicture ButtonPicture = TButtonPicture::None;
  bool IsFlat = false;
};

class THeadlessShape : public THeadlessControl<TShape> {
public:
  using THeadlessControl::THeadlessControl;
  void SetBrushColor(TColor color) override { Brush = color; }
  TColor BrushColor() const override { return Brush; }
  void SetPenColor(TColor color) override { Pen = color; }
  TColor PenColor() const { return Pen; }

private:
  TColor Brush = clWhite;
  TColor Pen = clBlack;
};

class THeadlessPanel : public THeadlessControl<TPanel> {
public:
  THeadlessPanel(std::string name, bool groupBox)
      : THeadlessControl(std::move(name)), IsGroupBox(groupBox) {}
  void SetCaption(const std::string& caption) override { PanelCaption = caption; }
  std::string Caption() const override { return PanelCaption; }
  void SetFont(const TFont& font) override { PanelFont = font; }
  TFont Font() const override { return PanelFont; }
  const bool IsGroupBox;

private:
  std::string PanelCaption;
  TFont PanelFont;
};

// One colouring of the story box: the selection when it was coloured.
struct TColouredRange {
  int Start = 0; // 0-based
  int Length = 0;
  TColor Color = clBlack;
  bool operator==(const TColouredRange&) const = default;
};

class THeadlessRichEdit : public THeadlessControl<TRichEdit> {
public:
  using THeadlessControl::THeadlessControl;
  void SetText(const std::u16string& text) override;
  std::u16string Text() const override { return BoxText; }
  void SelectAll() override;
  void Select(int start, int length) override;
  void ClearSelection() override;
  int SelStart() const override { return SelectionStart; }
  int SelLength() const override { return SelectionLength; }
  void SetSelectionColor(TColor color) override;
  void SetTypingColor(TColor color) override { TypingColor = color; }

  // Every colouring since the text was last set, in order, empty ones too.
  const std::vector<TColouredRange>& Colourings() const { return ColouringLog; }
  // The blue colourings as 1-based [start, length] pairs, in order.
  std::vector<std::pair<int, int>> BlueRanges() const;
  // The colour of the UTF-16 unit at a 0-based position.
  TColor ColorAt(int position) const;

private:
  std::u16string BoxText;
  std::vector<TColor> UnitColors;
  std::vector<TColouredRange> ColouringLog;
  int SelectionStart = 0;
  int SelectionLength = 0;
  TColor TypingColor = clBlack;
};

class THeadlessWindow : public THeadlessControl<TWindow> {
public:
  THeadlessWindow() : THeadlessControl("Form6") {}
  void SetCaption(const std::string& caption) override { WindowCaption = caption; }
  std::string Caption() const override { return WindowCaption; }
  void SetClientSize(int width, int height) override;
  void SetShowHint(bool showHint) override { IsShowHint = showHint; }
  void Show() override;
  void Close() override;
  bool Closed() const override { return IsClosed; }
  bool ShowHint() const { return IsShowHint; }

  TPlatform* Platform = nullptr;

private:
  std::string WindowCaption;
  bool IsShowHint = false;
  bool IsClosed = false;
  bool Closing = false;
};

// The open dialog answers with the platform's scripted choice.
class THeadlessPlatform;
class THeadlessOpenDialog : public TOpenDialog {
public:
  explicit THeadlessOpenDialog(THeadlessPlatform& platform) : Owner(platform) {}
  bool Execute() override;

private:
  THeadlessPlatform& Owner;
};

struct THeadlessMessage {
  std::string Title; // empty for ShowMessage
  std::string Text;
  MessageKind Kind = MessageKind::Information; // ShowError: Error
  DefaultAnswer Default = DefaultAnswer::Yes;  // questions only
};

struct THeadlessDialogRun {
  std::string Filter;
  std::string DefaultExt;
  std::string InitialDir;
};

struct THeadlessInputQuery {
  std::string Caption;
  std::string Prompt;
  std::string Default;
};

class THeadlessPlatform : public TPlatform {
public:
  THeadlessPlatform();
  ~THeadlessPlatform() override;

  TWindow& Window() override { return MainWindow; }
  TLabel* CreateLabel(TControl* parent, const std::string& name) override;
  TButton* CreateButton(TControl* parent, const std::string& name) override;
  TShape* CreateShape(TControl* parent, const std::string& name) override;
  TPanel* CreateGroupBox(TControl* parent, const std::string& name) override;
  TPanel* CreatePanel(TControl* parent, const std::string& name) override;
  TRichEdit* CreateRichEdit(TControl* parent, const std::string& name) override;
  std::unique_ptr<TOpenDialog> CreateOpenDialog() override;

  // Recorded, then passed to OnMessage; answered at once.
  using TPlatform::AskYesNo;
  using TPlatform::ShowMessage;
  void ShowMessage(const std::string& text, MessageKind kind) override;
  void ShowError(const std::string& title, const std::string& text) override;
  bool InputQuery(const std::string& caption, const std::string& prompt,
                  std::string& value) override;
  // Recorded in Questions; answered by OnAskYesNo when set, else by
  // YesNoAnswer.
  bool AskYesNo(const std::string& title, const std::string& text,
                DefaultAnswer defaultAnswer) override;
  // Asks the driver's pump (see SetPump). Without a pump, or when it answers
  // false, the user has gone: the window is closed, so no wait can hang.
  void ProcessMessages() override;
  int Run() override { return 0; }

  // The script.
  // The file the open dialog chooses; nullopt cancels it.
  std::optional<std::string> OpenDialogAnswer;
  // What every name box answers; nullopt cancels it.
  std::optional<std::string> InputAnswer;
  // What every yes/no question answers (no, unless a script says yes).
  bool YesNoAnswer = false;
  std::function<bool(const THeadlessMessage&)> OnAskYesNo;
  // Called by ProcessMessages: perform the user's next action (through the
  // driver calls below) and return true, or return false when there is none.
  void SetPump(std::function<bool()> pump) { Pump = std::move(pump); }
  // Called for every message box as it is shown.
  std::function<void(const THeadlessMessage&)> OnMessage;

  // What happened.
  std::vector<THeadlessMessage> Messages;
  std::vector<THeadlessInputQuery> InputQueries;
  std::vector<THeadlessMessage> Questions;
  std::vector<THeadlessDialogRun> OpenDialogsRun; // as they were when executed
  int PumpCalls = 0;

  // The driver: acts as a user would. A control that is hidden (itself or a
  // parent) or disabled, or any control once the window is closed, ignores
  // the action; the result says whether it was performed.
  bool Click(TControl* control);
  bool MouseMove(TLabel* label, int x = 1, int y = 1);
  bool MouseLeave(TLabel* label);
  // A key pressed in the window; ignored once the window is closed.
  bool PressKey(TKey key);
  // Closes the window as the user would (OnClose, then closed).
  void CloseByUser();
  bool CanReceiveInput(const TControl* control) const;

  // Controls by name; nullptr when there is none (or of another class).
  TControl* Find(const std::string& name) const;
  THeadlessLabel* FindLabel(const std::string& name) const;
  THeadlessButton* FindButton(const std::string& name) const;
  THeadlessRichEdit* FindRichEdit(const std::string& name) const;
  THeadlessPanel* FindPanel(const std::string& name) const;
  THeadlessShape* FindShape(const std::string& name) const;
  THeadlessWindow& HeadlessWindow() { return MainWindow; }

private:
  friend class THeadlessOpenDialog;
  template <class T, class... Args>
  T* Add(TControl* parent, const std::string& name, Args&&... args);
  const TControl* ParentOf(const TControl* control) const;

  THeadlessWindow MainWindow;
  std::vector<std::unique_ptr<TControl>> Controls;
  std::map<std::string, TControl*> ByName;
  std::map<const TControl*, TControl*> Parents;
  std::function<bool()> Pump;
};
