// Which answers a location offers: gates, conditions, pass counts, used-up
// targets, grouping by text with the weighted draw, order and the limits.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "formula/SharedRandom.h"
#include "play/PlayHarness.h"

using ::testing::ElementsAre;

TEST(PathChoice, GatesConditionsAndAlwaysShow) {
  QuestBuilder q;
  q.ActivateParameter(1, 0, 100, 5);
  q.Start(1, u"Старт");
  q.AddLocation(2, u"Дальше");
  Path& low = q.AddPath(1, 2, u"Мин");
  Path& high = q.AddPath(1, 2, u"Макс");
  Path& shown = q.AddPath(1, 2, u"Показан");
  Path& condition = q.AddPath(1, 2, u"Условие");
  Path& broken = q.AddPath(1, 2, u"Ошибка");
  q.AddPath(1, 2, u"Открыт");
  Path& inactive = q.AddPath(1, 2, u"Неактивный");
  // This resets the gates of every path, so it has to stand after the last AddPath and before the
  // narrowing below.
  OpenAllGates(q);
  low.Deltas[1].GateMin = 6;
  high.Deltas[1].GateMax = 4;
  // Parameter 1 is 5, so a GateMin of 6 and a GateMax of 4 both shut their paths. Shut paths are
  // left out, but AlwaysShow keeps this one as a disabled answer.
  shown.Deltas[1].GateMax = 4;
  shown.AlwaysShow = 1;
  condition.Condition.Text = u"[p1]=4";
  broken.Condition.Text = u"x"; // cannot be evaluated: passes
  // Parameter 2 is not active, so its gate is ignored and the path stays open.
  inactive.Deltas[2].GateMin = 100;
  PlayHarness h;
  h.Load(q);
  h.Start();
  EXPECT_THAT(h.Answers(), ElementsAre("- Показан", "- Ошибка", "- Открыт", "- Неактивный"));
  EXPECT_FALSE(h.Form->Controls().AnswerLabels[1]->Enabled());
  EXPECT_FALSE(h.Click(1)); // a disabled answer cannot be clicked
  EXPECT_TRUE(h.Form->Controls().AnswerLabels[2]->Enabled());
}

TEST(PathChoice, WeakPathOfAGroupIsDroppedBeforeTheDraw) {
  QuestBuilder q;
  q.Start(1, u"Старт");
  q.AddLocation(2, u"Сильный");
  q.AddLocation(3, u"Слабый");
  q.AddPath(1, 2, u"Идти").Probability = 1;
  // The shared text makes one group with one answer. By weight alone, 0.001 against 1, this path
  // could still be drawn about once in a thousand times; as it is left out before the draw, each
  // seed has to lead to location 2.
  q.AddPath(1, 3, u"Идти").Probability = 0.001;
  for (uint64_t seed = 1; seed <= 20; ++seed) {
    PlayHarness h(seed);
    h.Load(q);
    h.Start();
    ASSERT_THAT(h.Answers(), ElementsAre("- Идти"));
    h.Click(1);
    EXPECT_EQ(h.TextUtf8(), "Сильный") << seed;
  }
}

TEST(PathChoice, EqualWeightsShareTheAnswerNeverBoth) {
  QuestBuilder q;
  q.Start(1, u"Старт");
  q.AddLocation(2, u"Первый");
  q.AddLocation(3, u"Второй");
  q.AddPath(1, 2, u"Идти");
  q.AddPath(1, 3, u"Идти");
  std::map<std::string, int> reached;
  for (uint64_t seed = 1; seed <= 40; ++seed) {
    PlayHarness h(seed);
    h.Load(q);
    h.Start();
    ASSERT_EQ(h.Answers().size(), 1u);
    h.Click(1);
    ++reached[h.TextUtf8()];
  }
  // Equal weights should give about 20 of the 40 games to each target, so 5 leaves wide room, and
  // fixed seeds make the counts repeatable. A text that was never reached reads as 0 through
  // operator[].
  EXPECT_GT(reached["Первый"], 5);
  EXPECT_GT(reached["Второй"], 5);
}

TEST(PathChoice, AlwaysShownTwinDoesNotTakePartBesideAnOpenOne) {
  QuestBuilder q;
  q.ActivateParameter(1, 0, 10, 5);
  q.Start(1, u"Старт");
  q.AddLocation(2, u"Закрытый");
  q.AddLocation(3, u"Открытый");
  Path& closed = q.AddPath(1, 2, u"Идти");
  q.AddPath(1, 3, u"Идти");
  OpenAllGates(q);
  closed.AlwaysShow = 1;
  // The value 5 shuts this path, and on its own it would be shown disabled. Beside an open path of
  // the same text it stays out of the draw, so the answer has to be enabled for each seed.
  closed.Deltas[1].GateMax = 0;
  for (uint64_t seed = 1; seed <= 10; ++seed) {
    PlayHarness h(seed);
    h.Load(q);
    h.Start();
    ASSERT_THAT(h.Answers(), ElementsAre("- Идти"));
    EXPECT_TRUE(h.Form->Controls().AnswerLabels[1]->Enabled());
    h.Click(1);
    EXPECT_EQ(h.TextUtf8(), "Открытый");
  }
}

// The single-candidate test draws r below 1000 and passes when r <= t, t
// being Probability x 1000 truncated in extended precision.
TEST(PathChoice, SingleCandidatePassesWithItsProbability) {
  QuestBuilder q;
  q.Start(1, u"Старт");
  q.AddLocation(2, u"Дальше");
  Path& only = q.AddPath(1, 2, u"Идти");
  PlayHarness h;
  h.Load(q);
  h.Start();
  // Candidates are counted from 1; slot 0 stays unused.
  std::vector<AnswerCandidate> candidates(2);
  candidates[1].PathIndex = 1;
  candidates[1].Enabled = true;
  struct Case {
    double Probability;
    int64_t Threshold;
  };
  // The double nearest 0.3 lies just below it, so in extended precision the product stays under
  // 300 and truncates to 299; a product rounded to double would be 300. At 0.0 the threshold 0
  // still lets r = 0 pass.
  for (const Case& c : {Case{0.5, 500}, Case{0.3, 299}, Case{0.0, 0}}) {
    h.Form->LoadedQuest().Paths[1]->Probability = c.Probability;
    h.Game().Random.Seed(77);
    RandomGenerator replica;
    replica.Seed(77);
    int expected = 0;
    int passed = 0;
    for (int visit = 0; visit < 1000; ++visit) {
      // Equal seeds and one Random(1000) per visit on both sides keep the generators in step, so
      // the counts must agree exactly and not just on average.
      expected += replica.Random(1000) <= c.Threshold ? 1 : 0;
      passed += h.Rules().ChooseByWeight(candidates, 1).PathIndex == 1 ? 1 : 0;
    }
    EXPECT_EQ(passed, expected) << c.Probability;
    // r runs from 0 to 999, so t + 1 of its values pass: 501 of 1000 for a probability of 0.5.
    EXPECT_NEAR(passed, c.Threshold + 1, 60) << c.Probability;
  }
  (void)only;
}

TEST(PathChoice, EightLowestShowOrdersAreShownInOrder) {
  QuestBuilder q;
  q.Start(1, u"Старт");
  q.AddLocation(2, u"Дальше");
  for (int k = 1; k <= 9; ++k) {
    // ShowOrder falls from 9 to 1 as k rises, so the paths added last come first. With the extra
    // path below there are ten answers for eight places, and orders 8 and 9, belonging to k = 2
    // and k = 1, drop out.
    q.AddPath(1, 2, u"Ответ " + AnsiToWide(std::to_string(k))).ShowOrder = 10 - k;
  }
  q.AddPath(1, 2, u"Тоже 5").ShowOrder = 5; // after "Ответ 5": equal orders keep path order
  PlayHarness h;
  h.Load(q);
  h.Start();
  EXPECT_THAT(h.Answers(), ElementsAre("- Ответ 9", "- Ответ 8", "- Ответ 7", "- Ответ 6",
                                       "- Ответ 5", "- Тоже 5", "- Ответ 4", "- Ответ 3"));
}

TEST(PathChoice, PassLimitAndUsedUpTargets) {
  QuestBuilder q;
  q.Start(1, u"Старт");
  q.AddLocation(2, u"Тупик");
  q.AddPath(1, 1, u"Круг").PassLimit = 2;
  // A limit of 0 does not run out, so when this answer disappears later the cause is its target,
  // not its own count.
  q.AddPath(1, 2, u"В тупик").PassLimit = 0;
  q.AddPath(2, 1, u"Назад"); // one pass: afterwards the dead end is used up
  PlayHarness h;
  h.Load(q);
  h.Start();
  EXPECT_THAT(h.Answers(), ElementsAre("- Круг", "- В тупик"));
  h.Click(1);
  h.Click(1);
  EXPECT_THAT(h.Answers(), ElementsAre("- В тупик"));
  h.Click(1);
  // This takes the one pass back from location 2, which then has no path left, so the answer
  // leading there is withdrawn. The circle's two passes are spent as well, and location 1 offers
  // nothing.
  h.Click(1);
  EXPECT_TRUE(h.Answers().empty());
}

TEST(PathChoice, PathsAfterTheFiftiethCandidateAreNotExamined) {
  auto play = [](bool drawingCondition) {
    QuestBuilder q;
    q.Start(1, u"Старт");
    q.AddLocation(2, u"Дальше");
    // These fifty paths make a single answer but fill fifty candidate places: the limit counts
    // paths, not answers shown.
    for (int k = 1; k <= 50; ++k) {
      q.AddPath(1, 2, u"Общий");
    }
    Path& last = q.AddPath(1, 2, u"Последний");
    if (drawingCondition) {
      // Evaluating this condition would move the generator on, so equal end states with and
      // without it show that the path was not looked at.
      last.Condition.Text = u"[1..5]>0";
    }
    PlayHarness h(5);
    h.Load(q);
    h.Start();
    return std::pair(h.Answers(), h.Form->Game().Random.GetState());
  };
  const auto [answers, state] = play(true);
  EXPECT_THAT(answers, ElementsAre("- Общий"));
  EXPECT_EQ(state, play(false).second);
}

TEST(PathChoice, WeightsBelowZeroAndEmptyDrawsFollowTheArithmetic) {
  QuestBuilder q;
  q.Start(1, u"Старт");
  q.AddLocation(2, u"Дальше");
  q.AddPath(1, 2, u"a");
  q.AddPath(1, 2, u"b");
  PlayHarness h;
  h.Load(q);
  h.Start();
  std::vector<AnswerCandidate> candidates(3);
  for (int k = 1; k <= 2; ++k) {
    candidates[k].PathIndex = k;
    candidates[k].Enabled = true;
  }
  struct Case {
    double First, Second;
    // Count, not the size of the vector, says how many candidates take part; the vector holds two
    // in each case.
    int32_t Count;
    int32_t Picked; // PathIndex, -1 for none
  };
  const Case cases[] = {
      {-1.0, 2.0, 2, 2}, // weights -1000 and 2000: the running sum passes r only at the second
      {0.0, 0.0, 2, -1}, // total 0: Random(0) is drawn, nothing is picked
      {1.0, 1.0, 0, -1}, // no candidate at all still draws once
  };
  for (const Case& c : cases) {
    h.Form->LoadedQuest().Paths[1]->Probability = c.First;
    h.Form->LoadedQuest().Paths[2]->Probability = c.Second;
    for (uint64_t seed = 1; seed <= 20; ++seed) {
      h.Game().Random.Seed(seed);
      RandomGenerator replica;
      replica.Seed(seed);
      // The range does not affect how far the state moves, so Random(1) can stand for the rule's
      // draw over the total weight.
      replica.Random(1);
      EXPECT_EQ(h.Rules().ChooseByWeight(candidates, c.Count).PathIndex, c.Picked);
      EXPECT_EQ(h.Form->Game().Random.GetState(), replica.GetState()) << "one draw per pick";
    }
  }
}

// The search for an automatic path and the answers shown draw for
// themselves: the answers never reuse the search's picks, so each arrival
// draws twice per group that needs a draw.
TEST(PathChoice, ProbeAndDisplayEachDrawForEveryGroup) {
  struct Case {
    double Twins, Lone; // probabilities of a pair sharing a text, of a path alone
    // The twins cost one draw even at total weight 0; the lone path costs one unless its
    // probability is 1. Both passes pay this: (1 + 0) x 2 = 2, and with a lone 0.5 it is (1 + 1) x
    // 2 = 4.
    int Draws;
  };
  for (const Case& c : {Case{1.0, 1.0, 2}, Case{1.0, 0.5, 4}, Case{0.0, 1.0, 2}}) {
    QuestBuilder q;
    q.Start(1, u"Старт");
    q.AddLocation(2, u"Дальше");
    q.AddPath(1, 2, u"Вдвоём").Probability = c.Twins;
    q.AddPath(1, 2, u"Вдвоём").Probability = c.Twins;
    q.AddPath(1, 2, u"Один").Probability = c.Lone; // at 1.0 no draw at all
    PlayHarness h(9);
    h.Load(q);
    RandomGenerator replica;
    // The state is taken after loading and before the start, so the draws of both the search and
    // the display fall into the counted stretch.
    replica.SetState(h.Form->Game().Random.GetState());
    h.Start();
    int draws = 0;
    while (replica.GetState() != h.Form->Game().Random.GetState() && draws < 20) {
      replica.Random(1);
      ++draws;
    }
    EXPECT_EQ(draws, c.Draws) << c.Twins << " " << c.Lone;
  }
}
