#include "app/Headless.h"

#include <algorithm>

namespace {

// Code points of one line of UTF-8 text (continuation bytes do not count).
int CountCodePoints(const std::string& text) {
  int count = 0;
  for (unsigned char c : text) {
    if ((c & 0xC0) != 0x80) {
      ++count;
    }
  }
  return count;
}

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
  int lines = 0;
  int paragraphLines = 1;
  int used = 0;
  int word = 0;
  auto endWord = [&] {
    if (word > 0) {
      const int needed = used == 0 ? word : used + 1 + word;
      if (needed <= capacity) {
        used = needed;
      } else {
        if (used > 0) {
          ++paragraphLines;
        }
        // A word wider than a line is broken between characters.
        while (word > capacity) {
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
  endWord();
  return (lines + paragraphLines) * HeadlessLineHeight;
}

void THeadlessLabel::SetCaption(const std::string& caption) {
  LabelCaption = caption;
  if (IsAutoSize) {
    FitSize();
  }
}

void THeadlessLabel::SetAutoSize(bool autoSize) {
  IsAutoSize = autoSize;
  if (IsAutoSize) {
    FitSize();
  }
}

void THeadlessLabel::FitSize() {
  if (IsWordWrap) {
    // The answer list measures every label again for each answer it adds.
    if (LabelCaption != MeasuredCaption || ControlBounds.Width != MeasuredWidth) {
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
  ControlBounds.Width = widest * HeadlessCharWidth;
  ControlBounds.Height = static_cast<int>(lines.size()) * HeadlessLineHeight;
}

void THeadlessRichEdit::SetText(const std::u16string& text) {
  BoxText = text;
  UnitColors.assign(BoxText.size(), TypingColor);
  ColouringLog.clear();
  SelectionStart = 0;
  SelectionLength = 0;
}

void THeadlessRichEdit::SelectAll() {
  SelectionStart = 0;
  SelectionLength = static_cast<int>(BoxText.size());
}

void THeadlessRichEdit::Select(int start, int length) {
  const int size = static_cast<int>(BoxText.size());
  SelectionStart = std::clamp(start, 0, size);
  SelectionLength = std::clamp(length, 0, size - SelectionStart);
}

void THeadlessRichEdit::ClearSelection() {
  SelectionLength = 0;
}

void THeadlessRichEdit::SetSelectionColor(TColor color) {
  ColouringLog.push_back({SelectionStart, SelectionLength, color});
  std::fill_n(UnitColors.begin() + SelectionStart, SelectionLength, color);
}

std::vector<std::pair<int, int>> THeadlessRichEdit::BlueRanges() const {
  std::vector<std::pair<int, int>> ranges;
  for (const TColouredRange& range : ColouringLog) {
    if (range.Color == clBlue) {
      ranges.emplace_back(range.Start + 1, range.Length);
    }
  }
  return ranges;
}

TColor THeadlessRichEdit::ColorAt(int position) const {
  if (position < 0 || position >= static_cast<int>(UnitColors.size())) {
    return TypingColor;
  }
  return UnitColors[position];
}

void THeadlessWindow::SetClientSize(int width, int height) {
  ControlBounds.Width = width;
  ControlBounds.Height = height;
}

void THeadlessWindow::Show() {
  IsVisible = true;
  if (OnShow) {
    OnShow();
  }
}

void THeadlessWindow::Close() {
  if (IsClosed || Closing) {
    return;
  }
  Closing = true;
  if (OnClose) {
    OnClose();
  }
  Closing = false;
  IsClosed = true;
  IsVisible = false;
}

bool THeadlessOpenDialog::Execute() {
  Owner.OpenDialogsRun.push_back({Filter, DefaultExt, InitialDir});
  if (!Owner.OpenDialogAnswer) {
    return false;
  }
  FileName = *Owner.OpenDialogAnswer;
  return true;
}

THeadlessPlatform::THeadlessPlatform() {
  MainWindow.Platform = this;
  MainWindow.SetVisible(false);
}

THeadlessPlatform::~THeadlessPlatform() = default;

template <class T, class... Args>
T* THeadlessPlatform::Add(TControl* parent, const std::string& name, Args&&... args) {
  auto control = std::make_unique<T>(name, std::forward<Args>(args)...);
  T* result = control.get();
  Controls.push_back(std::move(control));
  ByName[name] = result;
  Parents[result] = parent;
  return result;
}

TLabel* THeadlessPlatform::CreateLabel(TControl* parent, const std::string& name) {
  return Add<THeadlessLabel>(parent, name);
}

TButton* THeadlessPlatform::CreateButton(TControl* parent, const std::string& name) {
  return Add<THeadlessButton>(parent, name);
}

TShape* THeadlessPlatform::CreateShape(TControl* parent, const std::string& name) {
  return Add<THeadlessShape>(parent, name);
}

TPanel* THeadlessPlatform::CreateGroupBox(TControl* parent, const std::string& name) {
  return Add<THeadlessPanel>(parent, name, true);
}

TPanel* THeadlessPlatform::CreatePanel(TControl* parent, const std::string& name) {
  return Add<THeadlessPanel>(parent, name, false);
}

TRichEdit* THeadlessPlatform::CreateRichEdit(TControl* parent, const std::string& name) {
  return Add<THeadlessRichEdit>(parent, name);
}

std::unique_ptr<TOpenDialog> THeadlessPlatform::CreateOpenDialog() {
  return std::make_unique<THeadlessOpenDialog>(*this);
}

void THeadlessPlatform::ShowMessage(const std::string& text, MessageKind kind) {
  Messages.push_back({"", text, kind});
  if (OnMessage) {
    OnMessage(Messages.back());
  }
}

void THeadlessPlatform::ShowError(const std::string& title, const std::string& text) {
  Messages.push_back({title, text, MessageKind::Error});
  if (OnMessage) {
    OnMessage(Messages.back());
  }
}

bool THeadlessPlatform::InputQuery(const std::string& caption, const std::string& prompt,
                                   std::string& value) {
  InputQueries.push_back({caption, prompt, value});
  if (!InputAnswer) {
    return false;
  }
  value = *InputAnswer;
  return true;
}

bool THeadlessPlatform::AskYesNo(const std::string& title, const std::string& text,
                                 DefaultAnswer defaultAnswer) {
  Questions.push_back({title, text, MessageKind::Information, defaultAnswer});
  return OnAskYesNo ? OnAskYesNo(Questions.back()) : YesNoAnswer;
}

void THeadlessPlatform::ProcessMessages() {
  ++PumpCalls;
  if (MainWindow.Closed()) {
    return;
  }
  if (!Pump || !Pump()) {
    CloseByUser();
  }
}

const TControl* THeadlessPlatform::ParentOf(const TControl* control) const {
  auto found = Parents.find(control);
  return found == Parents.end() ? nullptr : found->second;
}

bool THeadlessPlatform::CanReceiveInput(const TControl* control) const {
  if (control == nullptr || MainWindow.Closed()) {
    return false;
  }
  for (const TControl* c = control; c != nullptr; c = ParentOf(c)) {
    if (!c->Visible() || !c->Enabled()) {
      return false;
    }
  }
  return true;
}

bool THeadlessPlatform::Click(TControl* control) {
  if (!CanReceiveInput(control)) {
    return false;
  }
  if (auto* label = dynamic_cast<TLabel*>(control)) {
    Deliver(label->OnClick);
    return true;
  }
  if (auto* button = dynamic_cast<TButton*>(control)) {
    Deliver(button->OnClick);
    return true;
  }
  return false;
}

bool THeadlessPlatform::MouseMove(TLabel* label, int x, int y) {
  if (!CanReceiveInput(label)) {
    return false;
  }
  if (label->OnMouseMove) {
    Deliver([label, x, y] { label->OnMouseMove(x, y); });
  }
  return true;
}

bool THeadlessPlatform::MouseLeave(TLabel* label) {
  if (!CanReceiveInput(label)) {
    return false;
  }
  Deliver(label->OnMouseLeave);
  return true;
}

bool THeadlessPlatform::PressKey(TKey key) {
  if (MainWindow.Closed()) {
    return false;
  }
  if (MainWindow.OnKey) {
    Deliver([this, key] { MainWindow.OnKey(key); });
  }
  return true;
}

void THeadlessPlatform::CloseByUser() {
  if (MainWindow.Closed()) {
    return;
  }
  Deliver([this] { MainWindow.Close(); });
}

TControl* THeadlessPlatform::Find(const std::string& name) const {
  auto found = ByName.find(name);
  return found == ByName.end() ? nullptr : found->second;
}

THeadlessLabel* THeadlessPlatform::FindLabel(const std::string& name) const {
  return dynamic_cast<THeadlessLabel*>(Find(name));
}

THeadlessButton* THeadlessPlatform::FindButton(const std::string& name) const {
  return dynamic_cast<THeadlessButton*>(Find(name));
}

THeadlessRichEdit* THeadlessPlatform::FindRichEdit(const std::string& name) const {
  return dynamic_cast<THeadlessRichEdit*>(Find(name));
}

THeadlessPanel* THeadlessPlatform::FindPanel(const std::string& name) const {
  return dynamic_cast<THeadlessPanel*>(Find(name));
}

THeadlessShape* THeadlessPlatform::FindShape(const std::string& name) const {
  return dynamic_cast<THeadlessShape*>(Find(name));
}
