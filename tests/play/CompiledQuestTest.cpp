// The compiled form of a quest against the quest itself: look-ups answer as
// the quest's own do, each kind of gate opens where its rule says, and the
// gates of a path, laid out flat, open exactly where each of them alone
// opens.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <limits>
#include <random>

#include "play/CompiledQuest.h"
#include "play/PlayHarness.h"

using ::testing::ElementsAre;

namespace {

// The builder keeps its quest; the compiled form only borrows it here.
std::shared_ptr<const Quest> Borrowed(const Quest& Model) {
  return std::shared_ptr<const Quest>(std::shared_ptr<const Quest>(), &Model);
}

TEST(CompiledQuest, LookUpsAnswerAsTheQuestDoes) {
  QuestBuilder q;
  q.Start(5);
  q.AddLocation(6);
  q.AddLocation(5); // the highest slot with a number wins
  q.AddPath(6, 5, u"a");
  q.AddPath(5, 6, u"  b  ");
  q.AddPath(9, 5, u"from nowhere").PassLimit = 3;
  q.AddPath(5, 5, u"").PassLimit = 0;
  const CompiledQuest compiled(Borrowed(q.Game()));
  EXPECT_EQ(compiled.LocationIndex(5), 3);
  EXPECT_EQ(compiled.LocationIndex(6), 2);
  EXPECT_EQ(compiled.LocationIndex(9), 0);
  EXPECT_THAT(compiled.PathsFrom(5), ElementsAre(2, 4));
  EXPECT_TRUE(compiled.PathsFrom(7).empty());
  EXPECT_EQ(compiled.FromIndex(2), 3);
  EXPECT_EQ(compiled.FromIndex(3), 0);
  EXPECT_EQ(compiled.ToIndex(1), 3);
  EXPECT_EQ(compiled.ToIndex(2), 2);
  EXPECT_EQ(compiled.StartPasses(1), 1);
  EXPECT_EQ(compiled.StartPasses(3), 0); // out of no location: never read
  EXPECT_EQ(compiled.StartPasses(4), CompiledQuest::UnlimitedPasses);
  EXPECT_EQ(compiled.AnswerText(2), u"b");
  EXPECT_TRUE(compiled.AnswerText(4).empty());
}

ValueList List(uint8_t Include, std::vector<int32_t> Values) {
  ValueList list;
  list.Include = Include;
  for (int32_t v : Values) {
    list.Add(v);
  }
  return list;
}

// A quest whose path k has one gate, Gates[k - 1], on parameter 1; every
// other gate admits every value.
QuestBuilder OneGatePerPath(const std::vector<ParameterDelta>& Gates) {
  QuestBuilder q;
  q.Start(1);
  q.ActivateParameter(1, INT_MIN, INT_MAX, 0);
  for (size_t k = 0; k < Gates.size(); ++k) {
    q.AddPath(1, 1, u"x");
  }
  OpenAllGates(q);
  for (int32_t k = 1; k <= static_cast<int32_t>(Gates.size()); ++k) {
    q.Game().Paths[k]->Deltas[1] = Gates[k - 1];
  }
  return q;
}

ParameterDelta AdmittingAll() {
  ParameterDelta gate;
  gate.GateMin = INT_MIN;
  gate.GateMax = INT_MAX;
  return gate;
}

bool OpensFor(const CompiledQuest& Compiled, int32_t PathIndex, int32_t Value) {
  RandomGenerator random;
  std::array<int32_t, Quest::ParameterCount> values{};
  values[0] = Value;
  return Compiled.GatesOpen(PathIndex, values.data(), random);
}

TEST(CompiledQuest, BitmaskGateLooksAtNineBits) {
  struct Case {
    uint32_t Value, Mask;
    bool Ok;
  };
  const Case cases[] = {{4, 5, false},          {13, 5, true},          {0, 0, true},
                        {0, 1u << 9, true},     {0xFF, 0x1FF, false},   {0x1FF, 0x1FF, true},
                        {0xFFFFFFFFu, 5, true}, {0x80000000u, 1, false}};
  std::vector<ParameterDelta> gates;
  for (const Case& c : cases) {
    gates.push_back(AdmittingAll());
    gates.back().GateMask = static_cast<int32_t>(c.Mask);
  }
  QuestBuilder q = OneGatePerPath(gates);
  const CompiledQuest compiled(Borrowed(q.Game()));
  for (int32_t k = 1; k <= static_cast<int32_t>(std::size(cases)); ++k) {
    const Case& c = cases[k - 1];
    EXPECT_EQ(OpensFor(compiled, k, static_cast<int32_t>(c.Value)), c.Ok)
        << c.Value << " " << c.Mask;
  }
}

TEST(CompiledQuest, ValueAndDivisorGates) {
  struct Case {
    int32_t Value;
    ValueList List;
    bool ValueOk, ModOk;
  };
  const Case cases[] = {
      {3, List(0, {3, 7}), false, false}, // excluded value; 3 divides 3
      {4, List(0, {3, 7}), true, true},
      {7, List(1, {3, 7}), true, true},
      {5, List(1, {3, 7}), false, false},
      {9, List(1, {}), true, true},  // an empty list passes
      {0, List(1, {0}), true, true}, // 0 divides only 0
      {5, List(1, {0}), false, false},
      {INT_MIN, List(1, {-1}), false, true}, // no overflow dividing by -1
      {-6, List(1, {4, -3}), false, true},
  };
  // Path 2k - 1 holds case k's list as its value gate, path 2k as its
  // divisor gate.
  std::vector<ParameterDelta> gates;
  for (const Case& c : cases) {
    gates.push_back(AdmittingAll());
    gates.back().ValueGate = c.List;
    gates.push_back(AdmittingAll());
    gates.back().ModGate = c.List;
  }
  QuestBuilder q = OneGatePerPath(gates);
  const CompiledQuest compiled(Borrowed(q.Game()));
  for (int32_t k = 1; k <= static_cast<int32_t>(std::size(cases)); ++k) {
    const Case& c = cases[k - 1];
    EXPECT_EQ(OpensFor(compiled, 2 * k - 1, c.Value), c.ValueOk) << c.Value;
    EXPECT_EQ(OpensFor(compiled, 2 * k, c.Value), c.ModOk) << c.Value;
  }
}

TEST(CompiledQuest, APathsGatesOpenWhereEachOfThemAloneOpens) {
  std::mt19937 draws(20261221);
  auto below = [&](uint32_t n) { return static_cast<int32_t>(draws() % n); };
  QuestBuilder q;
  q.Start(1);
  for (int32_t i = 1; i <= 4; ++i) {
    q.ActivateParameter(i, -50, 50, 0);
  }
  const int32_t min = std::numeric_limits<int32_t>::min();
  const int32_t max = std::numeric_limits<int32_t>::max();
  for (int32_t j = 1; j <= 300; ++j) {
    Path& path = q.AddPath(1, 1, u"x");
    // Mostly gates that admit everything, so that many paths stay open and
    // each kind of gate decides some of them alone.
    for (int32_t i = 1; i <= Quest::ParameterCount; ++i) {
      ParameterDelta& gate = path.Deltas[i];
      gate.GateMin = min;
      gate.GateMax = max;
      switch (below(12)) {
      case 0:
        gate.GateMin = below(21) - 10;
        gate.GateMax = gate.GateMin + below(20);
        break;
      case 1:
        gate.GateMask = 1 << below(10); // bit 9 is never tested
        break;
      case 2:
      case 3: {
        ValueList& list = below(2) == 0 ? gate.ValueGate : gate.ModGate;
        list.Include = static_cast<uint8_t>(below(2));
        for (int32_t k = below(3); k > 0; --k) {
          list.Add(below(13) - 6); // zero and negative divisors too
        }
        if (below(4) == 0) {
          list.Count += 1; // a count with fewer values than it says
        }
        break;
      }
      default:
        break;
      }
    }
  }
  const Quest& game = q.Game();
  const CompiledQuest compiled(Borrowed(game));
  // Path (j - 1) * 4 + i of the singles holds path j's gate on parameter i
  // alone, on parameter 1.
  std::vector<ParameterDelta> gates;
  for (int32_t j = 1; j <= game.PathCount; ++j) {
    for (int32_t i = 1; i <= 4; ++i) {
      gates.push_back(game.Paths[j]->Deltas[i]);
    }
  }
  QuestBuilder singlesQuest = OneGatePerPath(gates);
  const CompiledQuest singles(Borrowed(singlesQuest.Game()));
  RandomGenerator random;
  int32_t opened = 0;
  for (int32_t j = 1; j <= game.PathCount; ++j) {
    for (int32_t trial = 0; trial < 40; ++trial) {
      std::array<int32_t, Quest::ParameterCount> values{};
      for (int32_t& v : values) {
        v = below(8) == 0 ? (below(2) == 0 ? min : max) : below(1100) - 550;
      }
      // The gates of the inactive parameters 5..48 are never read.
      bool expected = true;
      for (int32_t i = 1; i <= 4; ++i) {
        expected = expected && OpensFor(singles, (j - 1) * 4 + i, values[i - 1]);
      }
      ASSERT_EQ(compiled.GatesOpen(j, values.data(), random), expected) << "path " << j;
      opened += expected ? 1 : 0;
    }
  }
  EXPECT_GT(opened, 1000); // the cases do not all close
}

// Conditions and change formulas with the same text share one compiled
// formula; each path and location still gets the formula of its own text.
TEST(CompiledQuest, EachConditionAndChangeEvaluatesItsOwnText) {
  QuestBuilder q;
  q.Start(1);
  q.ActivateParameter(1, -100, 100, 0);
  const std::u16string texts[] = {u"[p1] > 0", u"[p1]+1", u" [p1] > 0 ", u"[p1]*3", u"[p1]+1"};
  for (const std::u16string& text : texts) {
    Path& path = q.AddPath(1, 1, u"x");
    path.Condition.Text = text;
    path.Deltas[1].GateMin = std::numeric_limits<int32_t>::min(); // the condition alone decides
    path.Deltas[1].GateMax = std::numeric_limits<int32_t>::max();
    path.Deltas[1].IsFormula = 1;
    path.Deltas[1].Formula.Text = text;
  }
  Location& location = q.AddLocation(2);
  location.Deltas[1].IsFormula = 1;
  location.Deltas[1].Formula.Text = u"[p1]*3";
  const CompiledQuest compiled(Borrowed(q.Game()));
  EXPECT_EQ(compiled.PathChange(1, 1), compiled.PathChange(3, 1)); // the same once trimmed
  EXPECT_EQ(compiled.PathChange(2, 1), compiled.PathChange(5, 1));
  EXPECT_EQ(compiled.LocationChange(2, 1), compiled.PathChange(4, 1));
  EXPECT_NE(compiled.PathChange(1, 1), compiled.PathChange(2, 1));
  EXPECT_EQ(compiled.PathChange(1, 2), nullptr);
  RandomGenerator random;
  for (const int32_t value : {-4, -1, 0, 7}) {
    std::array<int32_t, Quest::ParameterCount> values{};
    values[0] = value;
    for (int32_t j = 1; j <= 5; ++j) {
      const CompiledFormula alone = CompiledFormula::Encode(WideToAnsi(TrimText(texts[j - 1])));
      const FormulaResult expected = alone.Evaluate(values.data(), random);
      EXPECT_EQ(compiled.PathChange(j, 1)->Evaluate(values.data(), random).Value, expected.Value)
          << "path " << j << " value " << value;
      EXPECT_EQ(compiled.GatesOpen(j, values.data(), random),
                expected.EvalFailed || expected.Value != 0)
          << "path " << j << " value " << value;
    }
  }
}

} // namespace
