// The parameter panel: which parameters are listed and how.
#include <gtest/gtest.h>

#include "play/PlayHarness.h"

namespace {

TQuestBuilder PanelQuest() {
  TQuestBuilder q;
  q.Parameter(1, -10, 10, 0, u"Золото: <>").ShowAtZero = 0;
  TParameter& health = q.Parameter(2, 0, 10, 5, u"Здоровье <> из [p3]");
  health.ViewStrings[1].To = 5; // 6..10 are in no band
  q.Parameter(3, 0, 10, 10, u"Макс <>").Hidden = 1;
  q.Start(1, u"Старт");
  q.Location(2, u"Дальше");
  q.Location(3, u"Ещё");
  q.Path(1, 2, u"Шаг");
  q.Path(2, 3, u"Снова");
  OpenAllGates(q);
  return q;
}

} // namespace

TEST(ParameterPanel, ZeroOutOfRangeReferencesAndHidden) {
  TQuestBuilder q = PanelQuest();
  q.Game().Paths[1]->Deltas[1].Amount = 1;
  q.Game().Paths[1]->Deltas[2].Amount = 3;
  q.Game().Paths[1]->Deltas[3].ViewChange = 1; // never shows a hidden one
  TPlayHarness h;
  h.Load(q);
  h.Start();
  EXPECT_EQ(h.Panel(), "Здоровье 5 из 10\r\n");
  h.Click(1);
  EXPECT_EQ(h.Panel(), "Золото: 1\r\nCan not GetVFString - Out of range\r\n");
}

TEST(ParameterPanel, ViewChangeHidesAndShowsAgain) {
  TQuestBuilder q = PanelQuest();
  q.Game().Paths[1]->Deltas[2].ViewChange = 2;
  q.Game().Paths[2]->Deltas[2].ViewChange = 1;
  TPlayHarness h;
  h.Load(q);
  h.Start();
  h.Click(1);
  EXPECT_EQ(h.Panel(), "");
  h.Click(1);
  EXPECT_EQ(h.Panel(), "Здоровье 5 из 10\r\n");
}
