#include "play/PlayForm.h"
#include "play/SaveFile.h"
#include "quest/TextField.h"
#include "support/CodePage.h"

void TForm6::SetStoryText(const std::u16string& Text) {
  SDTRichEdit->SetText(Text);
  StoryBox = {Text, {}};
  StoryColoured = false;
}

// The box as RenderText leaves it: black all over, then the blue spans in order.
void TForm6::ShowStory(const TStoryText& Story, bool Coloured) {
  if (!Coloured) {
    SetStoryText(Story.Text);
    return;
  }
  SDTRichEdit->SetText(Story.Text);
  SDTRichEdit->SelectAll();
  SDTRichEdit->SetSelectionColor(BlackColor);
  SDTRichEdit->ClearSelection();
  for (const auto& [start, length] : Story.Blue) {
    SDTRichEdit->Select(start - 1, length);
    SDTRichEdit->SetSelectionColor(BlueColor);
  }
  SDTRichEdit->ClearSelection();
  SDTRichEdit->SetTypingColor(BlackColor);
  StoryBox = Story;
  StoryColoured = true;
}

void TForm6::AppendStoryLog(const TStoryText& Entry) {
  StoryLogEntries.push_back(Entry);
  StoryLogChanged();
}

void TForm6::LogChosenAnswer(const std::string& Caption) {
  // The caption without the hyphen and blank that lead every answer.
  const std::string text = Caption.rfind("- ", 0) == 0 ? Caption.substr(2) : Caption;
  AppendStoryLog({u"> " + AnsiToWide(text), {}, true});
}

void TForm6::StoryLogChanged() {
  if (OnStoryLogChanged) {
    OnStoryLogChanged();
  }
}

std::string TForm6::StoryLogText() const {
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

void TForm6::SaveStoryLog(const std::string& FileName) const {
  const std::string text = StoryLogText();
  WriteFileAtomically(FileName, std::vector<uint8_t>(text.begin(), text.end()));
}
