// A click in the steady state builds no strings anew: probes, substitution,
// the text shown, the panel and the answers reuse what the earlier clicks
// left. Every allocation of this test program is counted here.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "play/PlayHarness.h"

namespace {

// Three places in a ring, two answers out of each: every text long enough to
// live outside a string's own small buffer, with references and brace
// formulas in the location texts, the results and the answers; a condition
// that draws on every path, change formulas, and a panel of three lines.
QuestBuilder RingQuest() {
  QuestBuilder q;
  // Values of one digit: a text that grows a digit longer than ever before
  // grows its buffer, once.
  q.ActivateParameter(1, 0, 9, 5, u"Сила отряда сейчас: <>");
  q.ActivateParameter(2, 0, 9, 3, u"Запас воды в флягах: <>");
  q.ActivateParameter(3, 0, 9, 1, u"Пройдено переходов: <>");
  for (int32_t n = 1; n <= 3; ++n) {
    const std::u16string number = AnsiToWide(std::to_string(n));
    Location& place = n == 1 ? q.Start(n) : q.AddLocation(n);
    place.Texts[1].Text = u"Стоянка " + number + u": сила [p1], вода {[p2]*2+1}, путь [p3].";
    place.Texts[2].Text = u"Снова стоянка " + number + u", и вода {[p2]+[1..3]} на исходе.";
    place.Deltas[3].Amount = 1;
  }
  for (int32_t n = 1; n <= 3; ++n) {
    for (int32_t k = 0; k < 2; ++k) {
      Path& path = q.AddPath(
          n, n % 3 + 1, k == 0 ? u"Идти вперёд по тропе ({[p1]+1})" : u"Свернуть к реке у скал",
          u"Дорога заняла {[p3]} часов, сила [p1].");
      path.PassLimit = 0; // unlimited
      path.Condition.Text = u"[p1] > -1 and [1..4] > 0";
      path.Deltas[1].IsFormula = 1;
      path.Deltas[1].Formula.Text = k == 0 ? u"[p1]+[0..2]" : u"[p1]-1";
      path.Deltas[2].Amount = k == 0 ? -1 : 2;
    }
  }
  OpenAllGates(q);
  return q;
}

// What a click leaves that a player or a test can see.
struct Screen {
  std::string Text;
  std::vector<std::string> Answers;
  std::string PanelText;
  uint32_t RandomState = 0;
  bool operator==(const Screen&) const = default;
};

Screen ScreenOf(const PlayHarness& h) {
  return {h.TextUtf8(), h.Answers(), h.PanelText(), h.Form->Game().Random.GetState()};
}

// The answer clicked at step Step, among those shown.
int AnswerAt(const PlayHarness& h, int Step) {
  return static_cast<int>(Step % static_cast<int>(h.Answers().size())) + 1;
}

} // namespace

TEST(ClickAllocation, AClickInTheSteadyStateAllocatesNothing) {
  PlayHarness h(7);
  h.Load(RingQuest());
  h.Game().KeepPlayerRecords = false;
  h.Form->OnContinueWait = nullptr; // the harness's own record of the waits
  ASSERT_TRUE(h.Start());
  for (int step = 0; step < 60; ++step) { // every text, answer and line once
    ASSERT_FALSE(h.Answers().empty());
    h.Click(AnswerAt(h, step));
  }
  for (int step = 60; step < 120; ++step) {
    ASSERT_FALSE(h.Answers().empty());
    const int answer = AnswerAt(h, step);
    const long before = Allocations.load();
    h.Click(answer);
    EXPECT_EQ(Allocations.load() - before, 0) << "click " << step;
  }
}

// The switch that simulate turns off drops only the records: the same seed
// plays the same game, screen for screen and draw for draw.
TEST(ClickAllocation, GamesWithoutPlayerRecordsPlayTheSame) {
  auto play = [](bool records) {
    PlayHarness h(11);
    h.Load(RingQuest());
    h.Game().KeepPlayerRecords = records;
    h.Start();
    std::vector<Screen> screens{ScreenOf(h)};
    for (int step = 0; step < 60 && !h.Answers().empty(); ++step) {
      h.Click(AnswerAt(h, step));
      screens.push_back(ScreenOf(h));
    }
    return std::pair(screens, h.Form->StoryLog().size());
  };
  const auto [kept, logged] = play(true);
  const auto [dropped, unlogged] = play(false);
  EXPECT_EQ(kept, dropped);
  EXPECT_EQ(kept.size(), 61u);
  EXPECT_GT(logged, 60u);
  EXPECT_EQ(unlogged, 0u);
}
