#include "app/PlayerWindow.h"
#include "quest/QuestStream.h"
#include "support/CodePage.h"

void PlayerWindow::StoryLogChanged() {
  DrawnStoryLogSize = State.StoryLog.size();
  if (OnStoryLogChanged) {
    OnStoryLogChanged();
  }
}

std::string PlayerWindow::StoryLogText() const {
  std::string text;
  for (const StoryText& entry : State.StoryLog) {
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
