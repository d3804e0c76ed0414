// The story log: every text the story box showed, with the answers the
// player chose between them.
#include "play/Turn.h"
#include "support/CodePage.h"

void Turn::AppendStoryLog(const StoryText& Entry) {
  G.StoryLog.push_back(Entry);
}

void Turn::LogChosenAnswer(const std::string& Caption) {
  // The caption without the hyphen and blank that lead every answer.
  const std::string text = Caption.rfind("- ", 0) == 0 ? Caption.substr(2) : Caption;
  AppendStoryLog({u"> " + AnsiToWide(text), {}, true});
}

std::string StoryLogAsText(const GameState& Game) {
  std::string text;
  for (const StoryText& entry : Game.StoryLog) {
    if (!text.empty()) {
      text += "\n";
    }
    // The box breaks lines with "\r\n"; a text file with "\n".
    for (char c : WideToAnsi(entry.Text)) {
      if (c != '\r') {
        text += c;
      }
    }
    text += "\n";
  }
  return text;
}
