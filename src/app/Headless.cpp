/*
 * Holds the state behind the headless window and moves scripted input through it. The Create
 * methods put controls into one owned list with a name index and a parent map; the find methods
 * read the index, and the input check climbs the map. Driver actions pass that check or a
 * closed-window test and then go through Deliver to the window's handlers. Message boxes,
 * questions, text requests and open dialogs are logged first and then answered from the script.
 * Label sizes follow from caption text alone, so layouts are repeatable.
 */
#include "app/Headless.h"

#include <algorithm>

namespace {

// Code points of one line of UTF-8 text (continuation bytes do not count).
int CountCodePoints(const std::string& text) {
  // A two-byte letter such as D0 96 counts once: D0 & C0 is C0, while 96 & C0 is 80.
  int count = 0;
  for (unsigned char c : text) {
    if ((c & 0xC0) != 0x80) {
      ++count;
    }
  }
  return count;
}

// Starts with one empty line, so an empty caption gives one line and "a\n" gives two.
std::vector<std::string> SplitLines(const std::string& caption) {
  std::vector<std::string> lines(1);
  for (char c : caption) {
    if (c == '\n') {
      lines.emplace_back();
    } else if (c != '\r') {
      lines.back() += c;
    }
  }
  return lines;
}

} // namespace

int HeadlessWrappedHeight(const std::string& caption, int width) {
  // Each paragraph ("\n" ends one; "\r" counts for nothing) is wrapped
  // greedily at blanks, without building its lines.
  const int capacity = std::max(1, width / HeadlessCharWidth);
  // lines holds finished paragraphs only. paragraphLines starts at 1 so that an empty paragraph
  // still takes a line; used and word are the characters on the current line and in the unfinished
  // word.
  int lines = 0;
  int paragraphLines = 1;
  int used = 0;
  int word = 0;
  auto endWord = [&] {
    if (word > 0) {
      // The 1 is the blank before the word. It is counted only when a word follows, so runs of
      // blanks count once and trailing ones take no room.
      const int needed = used == 0 ? word : used + 1 + word;
      if (needed <= capacity) {
        used = needed;
      } else {
        if (used > 0) {
          ++paragraphLines;
        }
        // A word wider than a line is broken between characters.
        while (word > capacity) {
          // With capacity 10, a word of 25 goes to 15, then 5: two more lines, the last holding 5.
          // A word of 20 stops at 10, a full line. Capacity is at least 1, so the loop ends even
          // at width 0.
          word -= capacity;
          ++paragraphLines;
        }
        used = word;
      }
    }
    word = 0;
  };
  for (const char c : caption) {
    if (c == '\n') {
      endWord();
      lines += paragraphLines;
      paragraphLines = 1;
      used = 0;
    } else if (c == ' ') {
      endWord();
    } else if (c != '\r' && (static_cast<unsigned char>(c) & 0xC0) != 0x80) {
      ++word;
    }
  }
  // The last word and paragraph have no "\n" to close them, so they are added here: "a\nb" gives 1
  // + 1 lines, 26 pixels.
  endWord();
  return (lines + paragraphLines) * HeadlessLineHeight;
}

void HeadlessLabel::SetCaption(const std::string& caption) {
  LabelCaption = caption;
  if (IsAutoSize) {
    FitSize();
  }
}

// Turning it on fits at once; turning it off keeps the last fitted size. AddAnswerCaption relies
// on this to widen a label while keeping its measured height.
void HeadlessLabel::SetAutoSize(bool autoSize) {
  IsAutoSize = autoSize;
  if (IsAutoSize) {
    FitSize();
  }
}

void HeadlessLabel::FitSize() {
  if (IsWordWrap) {
    // The answer list measures every label again for each answer it adds.
    if (LabelCaption != MeasuredCaption || ControlBounds.Width != MeasuredWidth) {
      // An empty caption equals the initial MeasuredCaption, so it is the starting width of -1
      // that forces the first measurement.
      MeasuredCaption = LabelCaption;
      MeasuredWidth = ControlBounds.Width;
      MeasuredHeight = HeadlessWrappedHeight(LabelCaption, ControlBounds.Width);
    }
    ControlBounds.Height = MeasuredHeight;
    return;
  }
  std::vector<std::string> lines = SplitLines(LabelCaption);
  int widest = 0;
  for (const std::string& line : lines) {
    widest = std::max(widest, CountCodePoints(line));
  }
  // Here the caption decides both sizes: "ab\nabcd" becomes 24 by 26.
  ControlBounds.Width = widest * HeadlessCharWidth;
  ControlBounds.Height = static_cast<int>(lines.size()) * HeadlessLineHeight;
}

void HeadlessRichTextBox::SetText(const std::u16string& text) {
  BoxText = text;
  // Copied, so a later SetTypingColor does not recolour text already in the box. The old
  // colourings go because their positions belong to the old text.
  BaseColor = TypingColor;
  ColouringLog.clear();
  SelectionStart = 0;
  SelectionLength = 0;
  ShownFrom = 0;
}

void HeadlessRichTextBox::SelectAll() {
  SelectionStart = 0;
  SelectionLength = static_cast<int>(BoxText.size());
}

void HeadlessRichTextBox::Select(int start, int length) {
  const int size = static_cast<int>(BoxText.size());
  // The start is clamped first so that the room left for the length is never negative. In a text
  // of 10, Select(8, 5) gives 8 and 2, Select(12, 3) gives 10 and 0.
  SelectionStart = std::clamp(start, 0, size);
  SelectionLength = std::clamp(length, 0, size - SelectionStart);
}

void HeadlessRichTextBox::ClearSelection() {
  SelectionLength = 0;
}

void HeadlessRichTextBox::SetSelectionColor(RgbColor color) {
  ColouringLog.push_back({SelectionStart, SelectionLength, color});
}

std::vector<std::pair<int, int>> HeadlessRichTextBox::BlueRanges() const {
  std::vector<std::pair<int, int>> ranges;
  // Reads the log as it is: a blue range later painted over is still listed.
  for (const ColouredRange& range : ColouringLog) {
    if (range.Color == BlueColor) {
      ranges.emplace_back(range.Start + 1, range.Length);
    }
  }
  return ranges;
}

RgbColor HeadlessRichTextBox::ColorAt(int position) const {
  if (position < 0 || position >= static_cast<int>(BoxText.size())) {
    return TypingColor;
  }
  // Newest first, so later colourings win: after 0 to 9 in navy and then 3 to 4 in blue, position
  // 4 is blue and 5 is navy.
  for (auto range = ColouringLog.rbegin(); range != ColouringLog.rend(); ++range) {
    if (position >= range->Start && position < range->Start + range->Length) {
      return range->Color;
    }
  }
  return BaseColor;
}

void HeadlessTopLevelWindow::SetClientSize(int width, int height) {
  ControlBounds.Width = width;
  ControlBounds.Height = height;
}

void HeadlessTopLevelWindow::Show() {
  IsVisible = true;
  if (OnShow) {
    OnShow();
  }
}

void HeadlessTopLevelWindow::Close() {
  if (IsClosed || Closing) {
    return;
  }
  // Stops a Close called from inside OnClose from running the handler again. Closed() stays false
  // until the handler returns.
  Closing = true;
  if (OnClose) {
    OnClose();
  }
  Closing = false;
  IsClosed = true;
  IsVisible = false;
}

bool HeadlessFileOpenDialog::Execute() {
  // Logged before the answer is looked at, so cancelled runs are listed too.
  Owner.OpenDialogsRun.push_back({Filter, DefaultExtension, InitialFolder});
  if (!Owner.OpenDialogAnswer) {
    return false;
  }
  FileName = *Owner.OpenDialogAnswer;
  return true;
}

HeadlessPlatform::HeadlessPlatform() {
  MainWindow.Platform = this;
  // Controls start visible, but the window must wait for Show; until then, controls under it take
  // no clicks.
  MainWindow.SetVisible(false);
}

HeadlessPlatform::~HeadlessPlatform() = default;

// Controls owns the object; the returned pointer and both maps only refer to it, and it lives as
// long as the platform. Reusing a name makes lookups find the newer control, while the older one
// stays alive.
template <class T, class... Args>
T* HeadlessPlatform::Add(Control* parent, const std::string& name, Args&&... args) {
  auto control = std::make_unique<T>(name, std::forward<Args>(args)...);
  T* result = control.get();
  Controls.push_back(std::move(control));
  ByName[name] = result;
  Parents[result] = parent;
  return result;
}

Label* HeadlessPlatform::CreateLabel(Control* parent, const std::string& name) {
  return Add<HeadlessLabel>(parent, name);
}

Button* HeadlessPlatform::CreateButton(Control* parent, const std::string& name) {
  return Add<HeadlessButton>(parent, name);
}

Shape* HeadlessPlatform::CreateShape(Control* parent, const std::string& name) {
  return Add<HeadlessShape>(parent, name);
}

Panel* HeadlessPlatform::CreateGroupBox(Control* parent, const std::string& name) {
  return Add<HeadlessPanel>(parent, name, true);
}

Panel* HeadlessPlatform::CreatePanel(Control* parent, const std::string& name) {
  return Add<HeadlessPanel>(parent, name, false);
}

RichTextBox* HeadlessPlatform::CreateRichTextBox(Control* parent, const std::string& name) {
  return Add<HeadlessRichTextBox>(parent, name);
}

std::unique_ptr<FileOpenDialog> HeadlessPlatform::CreateFileOpenDialog() {
  return std::make_unique<HeadlessFileOpenDialog>(*this);
}

void HeadlessPlatform::ShowMessage(const std::string& text, MessageKind kind) {
  Messages.push_back({"", text, kind});
  if (OnMessage) {
    // The handler gets a reference into Messages, valid until the list next grows or is cleared.
    OnMessage(Messages.back());
  }
}

void HeadlessPlatform::ShowError(const std::string& title, const std::string& text) {
  Messages.push_back({title, text, MessageKind::Error});
  if (OnMessage) {
    OnMessage(Messages.back());
  }
}

bool HeadlessPlatform::AskForText(const std::string& caption, const std::string& prompt,
                                  std::string& value) {
  // Saves the incoming value as the default before it can be overwritten. A nullopt from
  // OnAskForText cancels without falling back to InputAnswer, and leaves value untouched.
  InputQueries.push_back({caption, prompt, value});
  const std::optional<std::string> answer =
      OnAskForText ? OnAskForText(InputQueries.back()) : InputAnswer;
  if (!answer) {
    return false;
  }
  value = *answer;
  return true;
}

bool HeadlessPlatform::AskYesNo(const std::string& title, const std::string& text,
                                DefaultAnswer defaultAnswer) {
  Questions.push_back({title, text, MessageKind::Information, defaultAnswer});
  return OnAskYesNo ? OnAskYesNo(Questions.back()) : YesNoAnswer;
}

// Gives nullptr for a control without a parent and for the main window, which is not in the map;
// either ends the climb.
const Control* HeadlessPlatform::ParentOf(const Control* control) const {
  auto found = Parents.find(control);
  return found == Parents.end() ? nullptr : found->second;
}

bool HeadlessPlatform::CanReceiveInput(const Control* control) const {
  if (control == nullptr || MainWindow.Closed()) {
    return false;
  }
  // Position and size play no part, so a covered control can still be clicked.
  for (const Control* c = control; c != nullptr; c = ParentOf(c)) {
    if (!c->Visible() || !c->Enabled()) {
      return false;
    }
  }
  return true;
}

bool HeadlessPlatform::Click(Control* control) {
  if (!CanReceiveInput(control)) {
    return false;
  }
  // Only labels and buttons take clicks; other controls give false even when they can receive
  // input.
  if (auto* label = dynamic_cast<Label*>(control)) {
    Deliver(label->OnClick);
    return true;
  }
  if (auto* button = dynamic_cast<Button*>(control)) {
    Deliver(button->OnClick);
    return true;
  }
  return false;
}

bool HeadlessPlatform::MouseMove(Label* label, int x, int y) {
  if (!CanReceiveInput(label)) {
    return false;
  }
  // The lambda calls the handler itself, so whether one is set must be tested here. Without one
  // the move still counts as performed.
  if (label->OnMouseMove) {
    Deliver([label, x, y] { label->OnMouseMove(x, y); });
  }
  return true;
}

bool HeadlessPlatform::MouseLeave(Label* label) {
  if (!CanReceiveInput(label)) {
    return false;
  }
  Deliver(label->OnMouseLeave);
  return true;
}

bool HeadlessPlatform::PressKey(Key key) {
  if (MainWindow.Closed()) {
    return false;
  }
  // Keys go to the window, not to a control, so unlike clicks they need neither visibility nor an
  // enabled state.
  if (MainWindow.OnKey) {
    Deliver([this, key] { MainWindow.OnKey(key); });
  }
  return true;
}

void HeadlessPlatform::CloseByUser() {
  if (MainWindow.Closed()) {
    return;
  }
  Deliver([this] { MainWindow.Close(); });
}

// Knows only controls made through Add; the main window is reached through Window() or
// HeadlessWindow().
Control* HeadlessPlatform::Find(const std::string& name) const {
  auto found = ByName.find(name);
  return found == ByName.end() ? nullptr : found->second;
}

HeadlessLabel* HeadlessPlatform::FindLabel(const std::string& name) const {
  return dynamic_cast<HeadlessLabel*>(Find(name));
}

HeadlessButton* HeadlessPlatform::FindButton(const std::string& name) const {
  return dynamic_cast<HeadlessButton*>(Find(name));
}

HeadlessRichTextBox* HeadlessPlatform::FindRichTextBox(const std::string& name) const {
  return dynamic_cast<HeadlessRichTextBox*>(Find(name));
}

HeadlessPanel* HeadlessPlatform::FindPanel(const std::string& name) const {
  return dynamic_cast<HeadlessPanel*>(Find(name));
}

HeadlessShape* HeadlessPlatform::FindShape(const std::string& name) const {
  return dynamic_cast<HeadlessShape*>(Find(name));
}
