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
