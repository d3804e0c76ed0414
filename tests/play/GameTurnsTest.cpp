// Whole turns on small quests: start, arrival, endings, automatic paths,
// waits for "Далее" and what a command during a wait does.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "formula/SharedRandom.h"
#include "play/PlayHarness.h"

using ::testing::ElementsAre;

namespace {

// Start 1 -> 2 (ordinary) with answers; 2 -> 3 success, 2 -> 4 failure.
QuestBuilder SmallQuest() {
  QuestBuilder q;
  q.Start(1, u"Начало");
  q.AddLocation(2, u"Развилка");
  q.Success(3, u"Победа");
  q.Fail(4, u"Поражение");
  // Paths are numbered from 1 in the order they are added, and tests reach them by that number:
  // Paths[1] is 1 -> 2, Paths[2] is 2 -> 3 and Paths[3] is 2 -> 4. A path inserted before these
  // would shift what those tests change.
  q.AddPath(1, 2, u"Идти");
  q.AddPath(2, 3, u"Налево");
  q.AddPath(2, 4, u"Направо");
  return q;
}

} // namespace

TEST(GameTurns, LoadThenStartShowsTheStartLocationAndItsAnswers) {
  PlayHarness h;
  h.Load(SmallQuest());
  EXPECT_EQ(h.TextUtf8(), "Квест загружен. Можно начинать играть.");
  EXPECT_TRUE(h.Form->Controls().StartButton->Visible());
  ASSERT_TRUE(h.Start("Иван"));
  EXPECT_EQ(h.TextUtf8(), "Начало");
  EXPECT_THAT(h.Answers(), ElementsAre("- Идти"));
  EXPECT_EQ(h.Form->Game().Phase, GamePhase::Walking);
  EXPECT_EQ(h.Form->Game().CurLocation, 1);
  h.Click(1);
  EXPECT_EQ(h.Form->Game().Phase, GamePhase::Walking);
  EXPECT_EQ(h.TextUtf8(), "Развилка");
  EXPECT_THAT(h.Answers(), ElementsAre("- Налево", "- Направо"));
}

TEST(GameTurns, SuccessLocationOffersTheEndAndTheDayCount) {
  struct Case {
    int32_t Days;
    std::string Expected;
  };
  const std::string done = "Вы успешно прошли квест. Если очень понравилось, можете сыграть снова.";
  // The two cases sit on either side of the step where the advice line appears: 9 days gives the
  // count alone, 10 days gives the count and the advice.
  for (const Case& c :
       {Case{9, done + "\r\nКвест длился дней: 9"},
        Case{10, done + "\r\nКвест длился дней: 10\r\nРекомендуется понизить длительность до 10 "
                        "дней или меньше."}}) {
    QuestBuilder q = SmallQuest();
    // This is the path 2 -> 3, so the whole cost is charged by the second click, and the other
    // costs stay as the builder set them.
    q.Game().Paths[2]->DayCost = c.Days;
    PlayHarness h;
    h.Load(q);
    h.Start();
    h.Click(1);
    h.Click(1);
    EXPECT_EQ(h.TextUtf8(), "Победа");
    EXPECT_THAT(h.Answers(), ElementsAre("- Конец квеста"));
    // The phase is Ended on arrival already. The last click only swaps the location's text for the
    // closing message and clears the answers and the panel.
    EXPECT_EQ(h.Form->Game().Phase, GamePhase::Ended);
    h.Click(1);
    EXPECT_EQ(h.TextUtf8(), c.Expected);
    EXPECT_TRUE(h.Answers().empty());
    EXPECT_EQ(h.PanelText(), "");
  }
}

TEST(GameTurns, FailureLocationEndsWithTheFailureText) {
  PlayHarness h;
  h.Load(SmallQuest());
  h.Start();
  h.Click(1);
  // The second answer is the path 2 -> 4, which leads to the failure location.
  h.Click(2);
  EXPECT_EQ(h.TextUtf8(), "Поражение");
  EXPECT_THAT(h.Answers(), ElementsAre("- Игра кончилась"));
  h.Click(1);
  EXPECT_EQ(h.TextUtf8(), "Квест провален. Можете попробовать сыграть снова.");
  EXPECT_TRUE(h.Answers().empty());
}

TEST(GameTurns, StartLocationThatIsASuccessShowsItsTextThenTheEnd) {
  QuestBuilder q;
  Location& start = q.Start(1, u"Сразу победа");
  start.IsSuccess = 1;
  PlayHarness h;
  h.Load(q);
  h.Start();
  EXPECT_EQ(h.TextUtf8(), "Сразу победа");
  EXPECT_THAT(h.Answers(), ElementsAre("- Конец квеста"));
}

TEST(GameTurns, ResultTextThenLocationTextWaitsForContinue) {
  QuestBuilder q = SmallQuest();
  q.Game().Paths[1]->ResultText.Text = u"Вы идёте";
  PlayHarness h;
  h.Load(q);
  h.Start();
  h.Click(1);
  // WaitTexts collects the text on screen at each wait. The harness continues a wait by itself
  // unless AutoContinue is off, so a single Click already ends on the location's text.
  ASSERT_EQ(h.WaitTexts.size(), 1u);
  EXPECT_EQ(WideToAnsi(h.WaitTexts[0]), "Вы идёте");
  EXPECT_EQ(h.TextUtf8(), "Развилка");
  EXPECT_THAT(h.Answers(), ElementsAre("- Налево", "- Направо"));
}

TEST(GameTurns, LocationWithoutTextEmptiesTheBoxAfterTheWait) {
  QuestBuilder q = SmallQuest();
  q.Game().Paths[1]->ResultText.Text = u"Шаг";
  // The empty text does not cancel the wait after the result text; it is what the box shows once
  // the wait is over, so "Шаг" must not linger.
  q.Game().Locations[2]->Texts[1].Text = u"";
  PlayHarness h;
  h.Load(q);
  h.Start();
  h.Click(1);
  EXPECT_EQ(h.WaitTexts.size(), 1u);
  EXPECT_EQ(h.TextUtf8(), "");
}

TEST(GameTurns, AutomaticChainShowsEachTextAndOnlyTheLastAnswers) {
  QuestBuilder q;
  q.Start(1, u"Один");
  q.AddLocation(2, u"Два");
  q.AddLocation(3, u"Три");
  q.AddLocation(4, u"Конец");
  // Paths with an empty question are taken without a click. The last one, 4 -> 1, has a question,
  // and that is what stops the chain at location 4.
  q.AddPath(1, 2, u"").PassLimit = 0;
  q.AddPath(2, 3, u"", u"Переход");
  q.AddPath(3, 4, u"");
  q.AddPath(4, 1, u"Снова");
  PlayHarness h;
  h.Load(q);
  h.Start();
  std::vector<std::string> waits;
  for (const std::u16string& text : h.WaitTexts) {
    waits.push_back(WideToAnsi(text));
  }
  // Each text that is followed by another one waits, whether it belongs to a location or a path:
  // only 2 -> 3 has a result text, so "Переход" falls between "Два" and "Три".
  EXPECT_THAT(waits, ElementsAre("Один", "Два", "Переход", "Три"));
  EXPECT_EQ(h.TextUtf8(), "Конец");
  EXPECT_THAT(h.Answers(), ElementsAre("- Снова"));
  // Three automatic paths fill rows 0, 1 and 2; the start itself takes no row.
  EXPECT_EQ(h.Form->Game().TopHistoryRow, 2);
}

TEST(GameTurns, EndlessAutomaticLoopStopsAtTheChainLimit) {
  QuestBuilder q;
  q.Start(1, u"");
  q.AddLocation(2, u"");
  // A pass limit of 0 lets a path be taken again and again, so nothing but the chain limit can end
  // this loop.
  q.AddPath(1, 2, u"").PassLimit = 0;
  q.AddPath(2, 1, u"").PassLimit = 0;
  PlayHarness h;
  h.Load(q);
  h.Start();
  EXPECT_TRUE(h.Answers().empty());
  // The start arrival plus 2400 automatic paths, no more.
  int32_t top = -1;
  // Replays the row counter from -1, one row for each path, back to 0 after the last row. With 498
  // as the last row a lap is 499 steps, so 2400 steps are four laps and 404 more, which ends on
  // row 403.
  for (int step = 0; step < 2400; ++step) {
    top = top >= PlayerWindow::HistoryLastRow ? 0 : top + 1;
  }
  // An even number of steps between the two locations ends where it began.
  EXPECT_EQ(h.Form->Game().CurLocation, 1);
  EXPECT_EQ(h.Form->Game().TopHistoryRow, top);
  EXPECT_TRUE(h.WaitTexts.empty());
}

TEST(GameTurns, PathToAMissingLocationIsOfferedAndLeavesNoAnswers) {
  QuestBuilder q;
  q.Start(1, u"Начало");
  q.AddPath(1, 99, u"В никуда");
  PlayHarness h;
  h.Load(q);
  h.Start();
  EXPECT_THAT(h.Answers(), ElementsAre("- В никуда"));
  // Loading and starting show messages of their own; clearing them makes the first one left the
  // click's.
  h.Platform.Messages.clear();
  h.Click(1);
  EXPECT_TRUE(h.Answers().empty());
  // The location number moves to 99 although no such location exists, while the box keeps the old
  // text because there is none to replace it.
  EXPECT_EQ(h.Form->Game().CurLocation, 99);
  EXPECT_EQ(h.TextUtf8(), "Начало");
  ASSERT_FALSE(h.MessageTexts().empty());
  EXPECT_EQ(h.MessageTexts()[0], "Cannot find Location by Location Number - error");
}

TEST(GameTurns, DescriptionTakesThePlayerNameAndCancellingKeepsTheQuestName) {
  QuestBuilder q = SmallQuest();
  // In the description the name tag and the line break are replaced, but [p1] and {1+1} must come
  // through as written, since the description is not evaluated.
  q.Game().QuestDescription.Text = u"Привет, <Ranger>!<br>[p1] {1+1}";
  q.Game().Ranger.Text = u"Рейнджер";
  struct Case {
    std::optional<std::string> Name;
    std::string Expected;
  };
  // An empty optional stands for cancelling the name question, and then the quest's own Ranger
  // text is used.
  for (const Case& c : {Case{"Иван", "Привет, Иван!\r\n[p1] {1+1}"},
                        Case{std::nullopt, "Привет, Рейнджер!\r\n[p1] {1+1}"}}) {
    PlayHarness h;
    h.Load(q);
    h.Platform.Messages.clear();
    h.Start(c.Name);
    ASSERT_FALSE(h.MessageTexts().empty());
    EXPECT_EQ(h.MessageTexts()[0], c.Expected);
  }
}

TEST(GameTurns, StartDuringAWaitDropsTheTurnAndStartsAfresh) {
  QuestBuilder q = SmallQuest();
  q.Game().Paths[1]->ResultText.Text = u"Вы идёте";
  // The cost marks an arrival: had the dropped turn gone on to location 2, the new game would show
  // 5 days instead of 0.
  q.Game().Locations[2]->DayCost = 5;
  PlayHarness h;
  h.Load(q);
  h.Start();
  // The action runs inside the wait that the next Click opens, so the start button is pressed
  // while that turn is still unfinished.
  h.WaitActions.push_back([&h] { h.Platform.Click(h.Form->Controls().StartButton); });
  h.Click(1);
  // The suspended turn never reached the location: no day cost, no text.
  EXPECT_EQ(h.Form->Game().Days, 0);
  EXPECT_EQ(h.TextUtf8(), "Начало");
  EXPECT_EQ(h.Form->Game().CurLocation, 1);
  EXPECT_EQ(h.Form->Game().Phase, GamePhase::Walking);
  EXPECT_THAT(h.Answers(), ElementsAre("- Идти"));
  EXPECT_FALSE(h.Form->WaitingForContinue());
  // The new game plays on normally.
  h.Click(1);
  EXPECT_EQ(h.TextUtf8(), "Развилка");
  // Exactly one arrival has been charged. The single queued action was used up by the first wait,
  // so this turn's wait is simply continued.
  EXPECT_EQ(h.Form->Game().Days, 5);
}

TEST(GameTurns, LoadDuringAWaitDropsTheTurnAndLoads) {
  QuestBuilder q = SmallQuest();
  q.Game().Paths[1]->ResultText.Text = u"Вы идёте";
  QuestBuilder other;
  other.Start(7, u"Другой квест");
  // The open dialog answers with a file name, so the second quest has to be on disk before the
  // wait begins.
  const std::string otherFile = other.Save("other.qm");
  PlayHarness h;
  h.Load(q);
  h.Start();
  h.WaitActions.push_back([&] {
    h.Platform.OpenDialogAnswer = otherFile;
    h.Platform.Click(h.Form->Controls().LoadButton);
  });
  h.Click(1);
  EXPECT_EQ(h.TextUtf8(), "Квест загружен. Можно начинать играть.");
  EXPECT_EQ(h.Platform.Window().Caption(), "Rozez Adored -  < " + otherFile + " >");
  EXPECT_TRUE(h.Answers().empty());
  // Starting shows that the new quest really replaced the old one, not just the caption and the
  // message.
  h.Start();
  EXPECT_EQ(h.TextUtf8(), "Другой квест");
}

TEST(GameTurns, ClosingDuringAWaitEndsTheTurnQuietly) {
  QuestBuilder q = SmallQuest();
  q.Game().Paths[1]->ResultText.Text = u"Вы идёте";
  PlayHarness h;
  h.Load(q);
  h.Start();
  h.AutoContinue = false; // the user goes away during the wait
  h.Click(1);
  EXPECT_TRUE(h.Platform.Window().Closed());
  // The click returns with the result text still in the box: the location's text is never shown
  // and no wait is left behind.
  EXPECT_EQ(h.TextUtf8(), "Вы идёте");
  EXPECT_FALSE(h.Form->WaitingForContinue());
}

TEST(GameTurns, TextsInTurnAndByFormula) {
  QuestBuilder q;
  q.ActivateParameter(1, 0, 10, 3);
  Location& start = q.Start(1, u"");
  start.Texts[1].Text = u"Первый";
  start.Texts[3].Text = u"Третий";
  // The path leads back to its own location, so each click is a new arrival and picks the next
  // text.
  q.AddPath(1, 1, u"Ещё").PassLimit = 0;
  // New paths admit only the values 0 and 1 of a parameter. The parameter starts at 3, so without
  // this the path would not be offered.
  OpenAllGates(q);
  {
    PlayHarness h;
    h.Load(q);
    h.Start();
    std::vector<std::string> seen{h.TextUtf8()};
    for (int i = 0; i < 3; ++i) {
      h.Click(1);
      seen.push_back(h.TextUtf8());
    }
    // Slot 2 is empty and is skipped, and after slot 3 the search passes the remaining empty slots
    // and comes round to slot 1.
    EXPECT_THAT(seen, ElementsAre("Первый", "Третий", "Первый", "Третий"));
  }
  Location& chosen = *q.Game().Locations[1];
  chosen.TextByFormula = 1;
  // The parameter starts at 3, so the formula picks slot 3 on the first arrival, where taking
  // texts in turn would have given slot 1.
  chosen.TextFormula.Text = u"[p1]";
  PlayHarness h;
  h.Load(q);
  h.Start();
  EXPECT_EQ(h.TextUtf8(), "Третий");
}

TEST(GameTurns, TextAsFallbackShowsTheLocationTextOnlyWithoutAResultText) {
  QuestBuilder q;
  q.Start(1, u"Начало");
  Location& hall = q.AddLocation(2, u"Зал");
  hall.TextAsFallback = 1;
  // Both answers lead to the same location and differ only in the result text, so the text shown
  // at the end depends on the path alone.
  q.AddPath(1, 2, u"Молча");
  q.AddPath(1, 2, u"С речью", u"Речь");
  q.AddPath(2, 1, u"Назад").PassLimit = 0;
  for (const auto& [answer, expected] :
       {std::pair{1, std::string("Зал")}, std::pair{2, std::string("Речь")}}) {
    PlayHarness h;
    h.Load(q);
    h.Start();
    h.Click(answer);
    EXPECT_EQ(h.TextUtf8(), expected);
  }
}

TEST(GameTurns, FirstStepMakesTheBackButtonVisible) {
  PlayHarness h;
  h.Load(SmallQuest());
  h.Start();
  // The start gives nothing to step back to; the first answer does.
  EXPECT_FALSE(h.Form->Controls().BackButton->Visible());
  h.Click(1);
  EXPECT_TRUE(h.Form->Controls().BackButton->Visible());
  EXPECT_EQ(h.Form->Game().CurLocation, 2);
  EXPECT_TRUE(h.Platform.Click(h.Form->Controls().BackButton));
  EXPECT_EQ(h.Form->Game().CurLocation, 1);
  EXPECT_EQ(h.TextUtf8(), "Начало");
}

TEST(GameTurns, HistoryStartsOverAfterRow498) {
  PlayHarness h;
  h.Load(SmallQuest());
  h.Start();
  for (int step = 1; step <= 499; ++step) {
    // Numbering the steps makes row r hold path r + 1 on the first lap, so a row's content tells
    // which call wrote it: row 498 holds 499.
    h.Game().LastPathIndex = step;
    h.Rules().RecordStep();
  }
  EXPECT_EQ(h.Form->Game().TopHistoryRow, 498);
  EXPECT_EQ(h.Form->Game().History[498].Path, 499);
  // The 500th call finds the last row in use and goes to row 0. The 501st then overwrites row 1,
  // which held path 2.
  h.Rules().RecordStep();
  EXPECT_EQ(h.Form->Game().TopHistoryRow, 0);
  h.Game().LastPathIndex = 501;
  h.Rules().RecordStep();
  EXPECT_EQ(h.Form->Game().TopHistoryRow, 1);
  EXPECT_EQ(h.Form->Game().History[1].Path, 501);
}

TEST(GameTurns, StartValuesComeFromTheStartRangeOrTheStartValue) {
  QuestBuilder q = SmallQuest();
  // The interval is added to what activation already put in the range, so either 0 or 40 may be
  // drawn and both are accepted.
  q.ActivateParameter(1, 0, 100, 0).StartRange.AddInterval(40, 40);
  Parameter& inactive = q.Game().Parameters[2];
  inactive.StartValue = 17;
  // With an empty start range there is nothing to draw from, and the value comes from StartValue.
  inactive.StartRange.Clear();
  Parameter& ranged = q.ActivateParameter(3, 0, 100, 0);
  // Cleared first so that only 5 to 9 can be drawn; otherwise the range from activation would
  // still count.
  ranged.StartRange.Clear();
  ranged.StartRange.AddInterval(5, 9);
  PlayHarness h;
  h.Load(q);
  h.Start();
  EXPECT_TRUE(h.Form->Game().ParValues[1] == 0 || h.Form->Game().ParValues[1] == 40);
  EXPECT_EQ(h.Form->Game().ParValues[2], 17);
  EXPECT_GE(h.Form->Game().ParValues[3], 5);
  EXPECT_LE(h.Form->Game().ParValues[3], 9);
}

// Cancelling the open dialog changes nothing: the turn still waits for
// "Далее" and then goes on as if the load button had not been pressed.
TEST(GameTurns, CancelledLoadDuringAWaitLeavesTheWaitAsItWas) {
  QuestBuilder q = SmallQuest();
  q.Game().Paths[1]->ResultText.Text = u"Вы идёте";
  // A second harness plays the same quest without the interruption, and its final screen is the
  // measure for the run below.
  PlayHarness plain;
  plain.Load(q);
  plain.Start();
  plain.Click(1);

  PlayHarness h;
  h.Load(q);
  h.Start();
  std::string textAfterCancel;
  std::vector<std::string> answersAfterCancel;
  h.WaitActions.push_back([&] {
    // An empty answer is how the harness's dialog is cancelled.
    h.Platform.OpenDialogAnswer.reset();
    h.Platform.Click(h.Form->Controls().LoadButton);
    // Text and answers are copied inside the action, because the wait is continued as soon as it
    // ends and the screen moves on.
    textAfterCancel = h.TextUtf8();
    answersAfterCancel = h.Answers();
  });
  h.Click(1);
  EXPECT_EQ(textAfterCancel, "Вы идёте");
  EXPECT_THAT(answersAfterCancel, ElementsAre("- Далее"));
  // One dialog comes from loading the quest at the beginning and the other is the cancelled one,
  // which proves that the button did open it.
  EXPECT_EQ(h.Platform.OpenDialogsRun.size(), 2u);
  EXPECT_EQ(h.TextUtf8(), plain.TextUtf8());
  EXPECT_EQ(h.Answers(), plain.Answers());
  EXPECT_EQ(h.Form->Game().CurLocation, plain.Form->Game().CurLocation);
}

// A file that does not load loses nothing either: the game, its waiting
// turn and the screen stay as they were.
TEST(GameTurns, BrokenLoadDuringAWaitLeavesTheWaitAsItWas) {
  QuestBuilder q = SmallQuest();
  q.Game().Paths[1]->ResultText.Text = u"Вы идёте";
  PlayHarness plain;
  plain.Load(q);
  plain.Start();
  plain.Click(1);

  const std::string broken = PlayHarness::TempPath("broken.qm");
  {
    // The inner block closes the stream, so the bytes are in the file before the load reads it.
    std::ofstream out(broken, std::ios::binary);
    out << "not a quest at all";
  }
  PlayHarness h;
  h.Load(q);
  h.Start();
  std::string textAfterLoad;
  std::vector<std::string> answersAfterLoad;
  bool waitingAfterLoad = false;
  h.WaitActions.push_back([&] {
    h.Platform.OpenDialogAnswer = broken;
    // Earlier messages are dropped so that the check below can demand exactly one, the failure to
    // open.
    h.Platform.Messages.clear();
    h.Platform.Click(h.Form->Controls().LoadButton);
    textAfterLoad = h.TextUtf8();
    answersAfterLoad = h.Answers();
    waitingAfterLoad = h.Form->WaitingForContinue();
  });
  h.Click(1);
  EXPECT_THAT(h.MessageTexts(), ElementsAre(::testing::HasSubstr("Не удалось открыть квест")));
  EXPECT_TRUE(waitingAfterLoad);
  EXPECT_EQ(textAfterLoad, "Вы идёте");
  EXPECT_THAT(answersAfterLoad, ElementsAre("- Далее"));
  EXPECT_EQ(h.TextUtf8(), plain.TextUtf8());
  EXPECT_EQ(h.Answers(), plain.Answers());
  EXPECT_EQ(h.Form->Game().CurLocation, plain.Form->Game().CurLocation);
  std::filesystem::remove(broken);
}

TEST(GameTurns, EveryPathFromAMissingLocationIsReportedAtStart) {
  QuestBuilder q = SmallQuest();
  q.AddPath(50, 1, u"Ниоткуда");
  q.AddPath(51, 1, u"Тоже ниоткуда");
  PlayHarness h;
  h.Load(q);
  h.Platform.Messages.clear();
  h.Start();
  const std::string missing = "Cannot find Location by Location Number - error";
  // The first message is the quest description that each start shows. After it comes one error for
  // each of the two paths, so the check does not stop at the first bad one.
  EXPECT_THAT(h.MessageTexts(), ElementsAre(::testing::_, missing, missing));
  EXPECT_THAT(h.Answers(), ElementsAre("- Идти"));
}
