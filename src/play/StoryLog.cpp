#include "play/PlayerWindow.h"
#include "play/SaveFile.h"
#include "quest/TextField.h"
#include "support/CodePage.h"

void PlayerWindow::SetStoryText(const std::u16string& Text) {
  StoryBox->SetText(Text);
  ShownStory = {Text, {}};
  StoryColoured = false;
}

// The box as RenderText leaves it: black all over, then the blue spans in order.
void PlayerWindow::ShowStory(const TStoryText& Story, bool Coloured) {
  if (!Coloured) {
    SetStoryText(Story.Text);
    return;
  }
  StoryBox->SetText(Story.Text);
  StoryBox->SelectAll();
  StoryBox->SetSelectionColor(BlackColor);
  StoryBox->ClearSelection();
  for (const auto& [start, length] : Story.Blue) {
    StoryBox->Select(start - 1, length);
    StoryBox->SetSelectionColor(BlueColor);
  }
  StoryBox->ClearSelection();
  StoryBox->SetTypingColor(BlackColor);
  ShownStory = Story;
  StoryColoured = true;
}

void PlayerWindow::AppendStoryLog(const TStoryText& Entry) {
  StoryLogEntries.push_back(Entry);
  StoryLogChanged();
}

void PlayerWindow::LogChosenAnswer(const std::string& Caption) {
  // The caption without the hyphen and blank that lead every answer.
  const std::string text = Caption.rfind("- ", 0) == 0 ? Caption.substr(2) : Caption;
  AppendStoryLog({u"> " + AnsiToWide(text), {}, true});
}

void PlayerWindow::StoryLogChanged() {
  if (OnStoryLogChanged) {
    OnStoryLogChanged();
  }
}

std::string PlayerWindow::StoryLogText() const {
  std::string text;
  for (const TStoryText& entry : StoryLogEntries) {
    if (!text.empty()) {
      text += "\n";
    }
    // The box breaks lines with "\r\n"; a text file here with "\n".
    for (char c : WideToAnsi(entry.Text)) {
      if (c != '\r') {
        text += c;
      }
    }
    text += "\n";
  }
  return text;
}

void PlayerWindow::SaveStoryLog(const std::string& FileName) const {
  const std::string text = StoryLogText();
  WriteFileAtomically(FileName, std::vector<uint8_t>(text.begin(), text.end()));
}
