// The story log: every text the story box showed, in order, with its blue
// ranges, and between them the answers chosen; steps back take theirs away;
// saved as a plain text file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "play/PlayHarness.h"
#include "support/Exception.h"

using ::testing::ElementsAre;

namespace {

QuestBuilder LogQuest() {
  QuestBuilder q;
  Parameter& gold = q.ActivateParameter(1, 0, 10, 5, u"Золото: <>");
  gold.CriticalKind = 1;
  gold.CriticalAtMin = 0;
  gold.CriticalMessage.Text = u"Вы разорились";
  q.Start(1, u"Начало [p1]");
  q.AddLocation(2, u"Зал<br>большой");
  q.AddLocation(3, u"Не будет показан");
  q.AddPath(1, 2, u"Идти", u"Шаг");
  q.AddPath(2, 2, u"Стоять").PassLimit = 0;
  q.AddPath(2, 3, u"Рискнуть").Deltas[1].Amount = 10;
  OpenAllGates(q);
  return q;
}

std::vector<std::string> LogTexts(const PlayerWindow& Form) {
  std::vector<std::string> texts;
  for (const StoryText& entry : Form.StoryLog()) {
    texts.push_back(WideToAnsi(entry.Text));
  }
  return texts;
}

} // namespace

TEST(StoryLog, KeepsEveryNewTextOfTheGameAndTheAnswersChosenInOrder) {
  PlayHarness h;
  h.Load(LogQuest());
  h.Start();
  h.Click(1); // Шаг, then Зал after "Далее"
  h.Click(1); // Стоять: the same text again, the box does not change
  h.Click(2); // Рискнуть: the critical message
  h.Click(1); // the final text
  EXPECT_THAT(LogTexts(*h.Form),
              ElementsAre("Начало 5", "> Идти", "Шаг", "Зал\r\nбольшой", "> Стоять", "> Рискнуть",
                          "Вы разорились", "Квест провален. Можете попробовать сыграть снова."));
  EXPECT_EQ(h.Form->StoryLog()[0].Blue, (std::vector<std::pair<int32_t, int32_t>>{{8, 1}}));
  EXPECT_TRUE(h.Form->StoryLog()[7].Blue.empty());
  // Only the answers are marked; the closing answer and "Далее" are not logged.
  for (size_t k = 0; k < h.Form->StoryLog().size(); ++k) {
    EXPECT_EQ(h.Form->StoryLog()[k].Answer, k == 1 || k == 4 || k == 5) << k;
  }
}

TEST(StoryLog, StepBackTakesAwayTheTextsOfTheStepsItUndoes) {
  PlayHarness h;
  h.Load(LogQuest());
  h.Start();
  int changes = 0;
  h.Form->OnStoryLogChanged = [&changes] { ++changes; };
  // A view hears of every command that changed the log, once (the click,
  // then the "Далее" of its wait).
  h.Click(1);
  EXPECT_EQ(changes, 2);
  h.Platform.Click(h.Form->Controls().BackButton);
  EXPECT_THAT(LogTexts(*h.Form), ElementsAre("Начало 5"));
  EXPECT_EQ(changes, 3);
  h.Start();
  EXPECT_THAT(LogTexts(*h.Form), ElementsAre("Начало 5"));
}

TEST(StoryLog, SavedAsTextWithABlankLineBetweenTexts) {
  PlayHarness h;
  h.Load(LogQuest());
  h.Start();
  h.Click(1);
  const std::string file = PlayHarness::TempPath("story.txt");
  h.Form->SaveStoryLog(file);
  std::ifstream in(file, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  EXPECT_EQ(content.str(), "Начало 5\n\n> Идти\n\nШаг\n\nЗал\nбольшой\n");
  EXPECT_THROW(h.Form->SaveStoryLog("/nonexistent-folder/story.txt"), EInOutError);
}
