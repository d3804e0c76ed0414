/*
 * Announces changes of the story log and gives the log out as text or as a file.
 */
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
  return StoryLogAsText(State);
}

void PlayerWindow::SaveStoryLog(const std::string& FileName) const {
  const std::string text = StoryLogText();
  // The text's bytes are copied unchanged, so its line breaks stay "\n".
  WriteFileAtomically(FileName, std::vector<uint8_t>(text.begin(), text.end()));
}
