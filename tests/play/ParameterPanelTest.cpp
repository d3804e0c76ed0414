// The parameter panel: which parameters are listed and how.
#include <gtest/gtest.h>

#include "formula/SharedRandom.h"
#include "play/PlayHarness.h"

namespace {

QuestBuilder PanelQuest() {
  QuestBuilder q;
  q.ActivateParameter(1, -10, 10, 0, u"Золото: <>").ShowAtZero = 0;
  Parameter& health = q.ActivateParameter(2, 0, 10, 5, u"Здоровье <> из [p3]");
  health.ViewStrings[1].To = 5; // 6..10 are in no band
  q.ActivateParameter(3, 0, 10, 10, u"Макс <>").Hidden = 1;
  q.Start(1, u"Старт");
  q.AddLocation(2, u"Дальше");
  q.AddLocation(3, u"Ещё");
  q.AddPath(1, 2, u"Шаг");
  q.AddPath(2, 3, u"Снова");
  OpenAllGates(q);
  return q;
}

} // namespace

TEST(ParameterPanel, ZeroOutOfRangeReferencesAndHidden) {
  QuestBuilder q = PanelQuest();
  q.Game().Paths[1]->Deltas[1].Amount = 1;
  q.Game().Paths[1]->Deltas[2].Amount = 3;
  q.Game().Paths[1]->Deltas[3].ViewChange = 1; // never shows a hidden one
  PlayHarness h;
  h.Load(q);
  h.Start();
  EXPECT_EQ(h.PanelText(), "Здоровье 5 из 10\r\n");
  h.Click(1);
  EXPECT_EQ(h.PanelText(), "Золото: 1\r\nCan not GetVFString - Out of range\r\n");
}

TEST(ParameterPanel, ViewChangeHidesAndShowsAgain) {
  QuestBuilder q = PanelQuest();
  q.Game().Paths[1]->Deltas[2].ViewChange = 2;
  q.Game().Paths[2]->Deltas[2].ViewChange = 1;
  PlayHarness h;
  h.Load(q);
  h.Start();
  h.Click(1);
  EXPECT_EQ(h.PanelText(), "");
  h.Click(1);
  EXPECT_EQ(h.PanelText(), "Здоровье 5 из 10\r\n");
}

// View strings go through the same substitution as story texts, without
// colour; a formula in them is evaluated afresh, with its draws, at every
// rebuild, however often the values stay the same.
TEST(ParameterPanel, ViewStringsAreSubstitutedAndFormulasRedrawnEveryTime) {
  struct Case {
    std::u16string View;
    std::string PanelText; // when it draws nothing
    int Draws;             // over two rebuilds with the same values
  };
  const Case cases[] = {
      {u"<clr>Сила<clrEnd> <> = {[p1]*2}, <ToStar>", "Сила 3 = 6, Вега\r\n", 0},
      {u"Удача {[1..5]}", "", 4},
  };
  for (const Case& c : cases) {
    QuestBuilder q;
    q.ActivateParameter(1, 0, 10, 3, c.View);
    q.Start(1, u"Старт");
    q.Game().ToStar.Text = u"Вега";
    PlayHarness h;
    h.Load(q);
    h.Start();
    if (c.Draws == 0) {
      EXPECT_EQ(h.PanelText(), c.PanelText);
    }
    RandomGenerator replica;
    replica.SetState(h.Form->Game().Random.GetState());
    h.Rules().BuildParameterPanel();
    h.Rules().BuildParameterPanel();
    int draws = 0;
    while (replica.GetState() != h.Form->Game().Random.GetState() && draws < 20) {
      replica.Random(1);
      ++draws;
    }
    EXPECT_EQ(draws, c.Draws) << WideToAnsi(c.View);
  }
}
