/*
 * Feeds formula texts to the text-rewriting evaluator and compares its value and failure flags,
 * and in some tests the generator's state, with fixed expectations. Two helpers run the two call
 * sequences on a fresh engine, and the table-driven tests go through them. Evaluation without a
 * generator argument draws from CurrentRandom(), which the tests share, so a test that depends on
 * draws seeds it first. Expected draws come from a second generator with the same seed, stepped by
 * hand in the order the evaluator must follow. Other tests drive an engine directly to check
 * reuse, the sticky error flag and the coded text.
 */
#include <gtest/gtest.h>

#include <array>
#include <set>

#include "formula/Formula.h"
#include "formula/SharedRandom.h"

namespace {
// Parameter 1 = 3, parameter 2 = 4, parameter 3 = -7, all others 0.
std::array<int32_t, 48> SampleValues() {
  std::array<int32_t, 48> values{};
  // Parameter n sits at index n - 1.
  values[0] = 3;
  values[1] = 4;
  values[2] = -7;
  return values;
}

// Value and flags are compared together, so an expected number also demands that neither flag is
// set.
struct Outcome {
  int32_t Result;
  bool EvalFailed;
  bool HasError;
};

bool operator==(const Outcome& a, const Outcome& b) {
  return a.Result == b.Result && a.EvalFailed == b.EvalFailed && a.HasError == b.HasError;
}

// Has to share a namespace with Outcome, so that GoogleTest finds it by argument-dependent lookup
// and prints readable mismatches.
std::ostream& operator<<(std::ostream& out, const Outcome& o) {
  return out << "{" << o.Result << " failed " << o.EvalFailed << " error " << o.HasError << "}";
}

// The sequence a text choice or a curly-brace insert uses.
Outcome Prepared(const std::string& formula,
                 const std::array<int32_t, 48>& values = SampleValues()) {
  // A fresh engine per call matters because HasError is sticky: a failure in one case would
  // otherwise spoil the next.
  Formula engine;
  engine.PrepareFormula(formula, 1);
  // An error or a trivial formula ends the sequence here, and the result is whatever
  // PrepareFormula left in the engine.
  if (!engine.HasError && !engine.IsTrivial) {
    engine.EvaluateFormula(values);
  }
  return {engine.ResultValue, engine.EvalFailed, engine.HasError};
}

// The sequence a path condition or a parameter change uses.
Outcome Encoded(const std::string& formula,
                const std::array<int32_t, 48>& values = SampleValues()) {
  Formula engine;
  // The light encoding skips PrepareFormula, and the outcome can differ: "2*-3" gives -3 this way
  // but -1 through Prepared.
  engine.PreparedText = Formula::EncodeFormula(formula);
  engine.EvaluateFormula(values);
  return {engine.ResultValue, engine.EvalFailed, engine.HasError};
}

Outcome Value(int32_t v) {
  return {v, false, false};
}
// A failure must also leave the value at 0, not a partial result.
const Outcome Failed{0, true, true};

// Collects the distinct values over 400 fixed seeds. Comparing the whole set catches both a value
// outside the expected range and one that never turns up, and the fixed seeds make the outcome
// repeatable.
std::set<int32_t> ResultsOverSeeds(const std::string& formula) {
  std::set<int32_t> seen;
  for (uint64_t seed = 0; seed < 400; ++seed) {
    CurrentRandom().Seed(seed);
    seen.insert(Prepared(formula).Result);
  }
  return seen;
}

// Both ends are included; low above high gives an empty set.
std::set<int32_t> Interval(int32_t low, int32_t high) {
  std::set<int32_t> values;
  for (int32_t v = low; v <= high; ++v) {
    values.insert(v);
  }
  return values;
}
} // namespace

TEST(EvaluateFormula, PreparedFormulas) {
  struct Case {
    const char* formula;
    Outcome expected;
  };
  // The rows pin down precedence and rounding. "7*3 div 2" is 7 because 3 div 2 = 1 is taken
  // first, while "3 > 2 > 1" runs left to right: 3 > 2 gives 1, and 1 > 1 gives 0. Halves round
  // upwards, so 10/4 = 2.5 gives 3 and -10/4 = -2.5 gives -2. div drops the fraction, and mod
  // keeps the dividend's sign. Results are clamped to 2000000000 either way, which is also what
  // division by zero yields, with the dividend's sign.
  const Case cases[] = {
      {"[p1]+[p2]*2", Value(11)},
      {"2+3*4", Value(14)},
      {"10-2-3", Value(5)},
      {"10-2+3", Value(11)},
      {"12/2*3", Value(18)},
      {"7*3 div 2", Value(7)},
      {"1 < 2 < 3", Value(1)},
      {"3 > 2 > 1", Value(0)},
      {"7 div 2", Value(3)},
      {"-7 div 2", Value(-3)},
      {"[p3] div 2", Value(-3)},
      {"7 mod 3", Value(1)},
      {"-7 mod 3", Value(-1)},
      {"[p3] mod 3", Value(-1)},
      {"7,5 mod 2", Value(1)},
      {"7 mod -3", Value(4)},
      {"5 mod 0,5", Value(2000000000)},
      {"5/0", Value(2000000000)},
      {"0/0", Value(2000000000)},
      {"-5/0", Value(-2000000000)},
      {"[p3]/0", Value(-2000000000)},
      {"5 div 0", Value(2000000000)},
      {"[p3] div 0", Value(-2000000000)},
      {"10/4", Value(3)},
      {"-10/4", Value(-2)},
      {"0.5", Value(1)},
      {"1.5", Value(2)},
      {"2.5", Value(3)},
      {"-0.5", Value(0)},
      {"-1.5", Value(-1)},
      {"[p1] in [1..5]", Value(1)},
      {"[p1] in [4..5]", Value(0)},
      {"[p3] in [-7]", Value(1)},
      {"2 in 2", Value(1)},
      {"2 in 3", Value(0)},
      {"[3] in 3", Value(1)},
      {"[p1] > 2 and [p2] < 5", Value(1)},
      {"[p1] = 1 or [p1] = 3", Value(1)},
      {"[p1] <> 3", Value(0)},
      {"[p1] >= 3", Value(1)},
      {"[p1] <= 2", Value(0)},
      {"0 and 5", Value(0)},
      {"0 or 0", Value(0)},
      {"2 and 5", Value(1)},
      {"[p1]*999999999", Value(2000000000)},
      {"0-[p1]*999999999", Value(-2000000000)},
      {"-[p2]", Value(-4)},
      {"(-[p3])", Value(7)},
      {"[p1]>=-3", Value(1)},
      {"2*-3", Value(-1)},
      // 80-bit arithmetic: in 64-bit doubles this would be 0.
      {"0,1+0,2=0,3", Value(1)},
      // The addend stops lifting halves once the 80-bit spacing exceeds it.
      {"134217728,5", Value(134217729)},
      {"268435456,5", Value(268435456)},
      {"[p48]+1", Value(1)},
      {"(((((((((1+2)))))))))*3", Value(9)},
      {"1 to 1", Value(1)},
      {"[6] to [6]", Value(6)},
  };
  for (const Case& c : cases) {
    CurrentRandom().Seed(1);
    EXPECT_EQ(Prepared(c.formula), c.expected) << "formula '" << c.formula << "'";
  }
}

TEST(EvaluateFormula, EncodedFormulas) {
  struct Case {
    const char* formula;
    Outcome expected;
  };
  // With the sample values, "[p[p1]]+1" first becomes "[p3]+1" and then -7 + 1 = -6. An empty
  // formula counts as 0, not as a failure.
  const Case cases[] = {
      {"[p1]>=3", Value(1)},
      {"2*-3", Value(-3)},
      {"7 mod -3", Value(1999999997)},
      {"", Value(0)},
      {"[p1]+[p2]", Value(7)},
      {"[p2]-[p3]", Value(11)},
      // Adjacent references become one number once their values are in.
      {"[p1] [p2]", Value(34)},
      // References are filled in one number after the other, so a value can
      // complete a later reference: with parameter 1 = 3 this reads parameter 32.
      {"[p[p1]2]", Value(0)},
      {"[p[p1]]+1", Value(-6)},
      // A negative value makes no reference.
      {"[p[p3]]", Failed},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Encoded(c.formula), c.expected) << "formula '" << c.formula << "'";
  }
}

TEST(EvaluateFormula, Failures) {
  struct Case {
    const char* formula;
    bool encoded;
  };
  // The flag picks the call sequence. The triple product is about 10^27, far above the 64-bit
  // limit of about 9.2 * 10^18.
  const Case cases[] = {
      {"[p01]", true},
      {"x", true},
      {"(", true},
      {"1.5.5", true},
      {"1,2,3+1", true},
      {"[err]", true},
      {"2+)", true},
      // Overflow of the 80-bit range and quotients beyond 64-bit whole numbers.
      {"(999999999*999999999*999999999) div 1", false},
      {"(999999999*999999999*999999999) mod 7", false},
      {"7 mod (999999999*999999999*999999999)", false},
      {"(999999999*999999999*999999999) to 1", false},
      {"(999999999*999999999*999999999) in [1]", false},
  };
  for (const Case& c : cases) {
    const Outcome outcome = c.encoded ? Encoded(c.formula) : Prepared(c.formula);
    EXPECT_EQ(outcome, Failed) << "formula '" << c.formula << "'";
  }
}

TEST(EvaluateFormula, HugeProductsBeforeAnyFaultAreClamped) {
  std::string formula = "1";
  // 500 factors make about 10^4500, still below the 80-bit maximum of about 1.2 * 10^4932, so the
  // product is merely clamped.
  for (int i = 0; i < 500; ++i) {
    formula += "*999999999";
  }
  EXPECT_EQ(Prepared(formula), Value(2000000000));
  // Another 108 factors bring the product to about 10^5472, which no longer fits and must fail
  // instead of being clamped.
  formula += "*999999999*999999999*999999999*999999999*999999999*999999999*999999999*999999999";
  for (int i = 0; i < 100; ++i) {
    formula += "*999999999";
  }
  EXPECT_EQ(Prepared(formula), Failed);
}

TEST(EvaluateFormula, RandomOutcomesOverManySeeds) {
  struct Case {
    const char* formula;
    std::set<int32_t> values;
  };
  // Some sets show more than the bounds. "[1..3] or 5,7" yields 5, not 6, so the fraction is cut
  // off there, and "[10..10]-[3..3]" picks either 10 or -3 instead of subtracting.
  const Case cases[] = {
      {"5 to 1", Interval(1, 5)},      {"[p3] to 5", Interval(-7, 5)},
      {"[1..6]", Interval(1, 6)},      {"[1..3] and [7..9]", {1, 2, 3, 7, 8, 9}},
      {"[1..3] or 5,7", {1, 2, 3, 5}}, {"[1..5]+[2..3]", Interval(3, 8)},
      {"[10..10]-[3..3]", {10, -3}},   {"[1..3] to [7..9]", Interval(1, 9)},
      {"[1..4] in [2..3]", {0, 1}},    {"[1..2] in [1..2;7]", {1}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ResultsOverSeeds(c.formula), c.values) << "formula '" << c.formula << "'";
  }
}

TEST(EvaluateFormula, DrawsOfTheRightOperandComeFirst) {
  // Inside an operator the left operand is drawn first; whole operands are
  // evaluated right before left.
  for (uint64_t seed = 0; seed < 20; ++seed) {
    // Each range costs two draws, and the second one picks the value: [100..120] has 21 values, so
    // it is 100 plus a number from 0 to 20. The discarded draw must still be taken to keep the
    // states in step.
    RandomGenerator replay;
    replay.Seed(seed);
    replay.Random(21);
    const int64_t right = 100 + replay.Random(21);
    replay.Random(5);
    const int64_t left = 1 + replay.Random(5);
    CurrentRandom().Seed(seed);
    // The "+0" makes each parenthesised operand draw its own range. Multiplying by 1000 keeps the
    // two draws readable in one number: 3 and 117 give 3117.
    EXPECT_EQ(Prepared("([1..5]+0)*1000+([100..120]+0)").Result, left * 1000 + right);

    // Back to the same seed, now with the left range replayed first.
    replay.Seed(seed);
    replay.Random(5);
    const int64_t first = 1 + replay.Random(5);
    replay.Random(21);
    const int64_t second = 100 + replay.Random(21);
    CurrentRandom().Seed(seed);
    EXPECT_EQ(Prepared("[1..5]*1000+[100..120]").Result, first * 1000 + second)
        << "the operator turns its left operand into a number first";
  }
}

TEST(EvaluateFormula, ADrawIsTakenForAWholeRangeResult) {
  CurrentRandom().Seed(8);
  RandomGenerator replay;
  replay.Seed(8);
  replay.Random(6);
  const int64_t expected = 1 + replay.Random(6);
  EXPECT_EQ(Prepared("[1..6]").Result, expected);
  // Equal states prove that no draw was added or left out, which the value alone would not show.
  EXPECT_EQ(CurrentRandom().GetState(), replay.GetState());
}

TEST(EvaluateFormula, NothingIsDrawnAfterAFailure) {
  CurrentRandom().Seed(11);
  const uint32_t before = CurrentRandom().GetState();
  // The right operand fails first, so the range on the left is never drawn.
  EXPECT_EQ(Encoded("[1h5]+1+x"), Failed);
  // The "h" in the formula is the coded form of "..", so the left side is a real range that would
  // have moved the state if drawn.
  EXPECT_EQ(CurrentRandom().GetState(), before);
}

TEST(EvaluateFormula, AGivenGeneratorIsDrawnFromAndTheThreadsOneLeftAlone) {
  // The product draws its range first, the sum then draws its right operand.
  RandomGenerator replay;
  replay.Seed(5);
  replay.Random(6);
  const int64_t left = 1 + replay.Random(6);
  replay.Random(10);
  const int64_t right = 11 + replay.Random(10);

  // A different seed from the given generator's, so that a draw from the wrong one changes the
  // result or the final state compared below.
  CurrentRandom().Seed(99);
  RandomGenerator given;
  given.Seed(5);
  Formula engine;
  engine.PrepareFormula("[1..6]*100+[11..20]", 1);
  engine.EvaluateFormula(SampleValues(), given);
  EXPECT_EQ(engine.ResultValue, left * 100 + right);
  EXPECT_EQ(given.GetState(), replay.GetState());
  RandomGenerator untouched;
  untouched.Seed(99);
  EXPECT_EQ(CurrentRandom().GetState(), untouched.GetState());
}

TEST(EvaluateFormula, RepeatedCallsAndStickyFailure) {
  Formula engine;
  engine.PrepareFormula("[p1]*2", 1);
  std::array<int32_t, 48> values{};
  values[0] = 5;
  engine.EvaluateFormula(values);
  EXPECT_EQ(engine.ResultValue, 10);
  // Evaluated again without a new PrepareFormula: the prepared text must keep its reference to
  // parameter 1, not the 5 filled in before.
  values[0] = -6;
  engine.EvaluateFormula(values);
  EXPECT_EQ(engine.ResultValue, -12);

  // Assigning PreparedText directly bypasses PrepareFormula and leaves the flags alone, so the
  // failure of "(x)" still blocks the valid "(1)" below.
  engine.PreparedText = "(x)";
  engine.EvaluateFormula(values);
  EXPECT_TRUE(engine.EvalFailed);
  EXPECT_TRUE(engine.HasError);
  engine.PreparedText = "(1)";
  engine.EvaluateFormula(values);
  EXPECT_EQ(engine.ResultValue, 0) << "nothing is computed while HasError is set";
}

TEST(EvaluateFormula, ExtremeParameterValues) {
  std::array<int32_t, 48> values{};
  values[0] = std::numeric_limits<int32_t>::min();
  values[1] = std::numeric_limits<int32_t>::max();
  // Clamping applies to the final result, not to the operands: either value alone is cut to
  // 2000000000 in size, yet their sum is exactly -1.
  EXPECT_EQ(Prepared("[p1]", values), Value(-2000000000));
  EXPECT_EQ(Prepared("[p2]", values), Value(2000000000));
  EXPECT_EQ(Prepared("[p1]+[p2]", values), Value(-1));
  EXPECT_EQ(Prepared("[p1] in [p1]", values), Value(1));
  EXPECT_EQ(Prepared("[p1] mod 10", values), Value(-8));
}

TEST(EvaluateFormula, RawPointerValues) {
  int32_t values[48] = {};
  // The last of the 48 values belongs to parameter 48; 12 div 5 gives 2.
  values[47] = 12;
  Formula engine;
  engine.PrepareFormula("[p48] div 5", 1);
  engine.EvaluateFormula(values);
  EXPECT_EQ(engine.ResultValue, 2);
}

TEST(EvaluateFormula, CodedFormsOfTheExamples) {
  struct Case {
    const char* formula;
    const char* prepared;
  };
  // Word operators become single characters: div is f, mod g, in #, to $, and &, or |, while ".."
  // turns into h. A decimal point becomes a comma, and a range with equal ends shrinks to one
  // number. "7 mod -3" loses its operator before the minus, which is why Prepared gives 7 - 3 = 4
  // for it.
  const Case cases[] = {
      {"[p1]+[p2]*2", "([p1]+[p2]*2)"},
      {"2+3*4", "(2+3*4)"},
      {"10-2-3", "(10-2-3)"},
      {"12/2*3", "(12/2*3)"},
      {"7*3 div 2", "(7*3f2)"},
      {"1 < 2 < 3", "(1<2<3)"},
      {"7 div 2", "(7f2)"},
      {"-7 div 2", "(-7f2)"},
      {"[p3] div 2", "([p3]f2)"},
      {"7 mod 3", "(7g3)"},
      {"7 mod -3", "(7-3)"},
      {"5 mod 0,5", "(5g0,5)"},
      {"0.5", "(0,5)"},
      {"1.5", "(1,5)"},
      {"2.5", "(2,5)"},
      {"[p1] in [1..5]", "([p1]#[1h5])"},
      {"[p1] > 2 and [p2] < 5", "([p1]>2&[p2]<5)"},
      {"[p1] = 1 or [p1] = 3", "([p1]=1|[p1]=3)"},
      {"[p1]*999999999", "([p1]*999999999)"},
      {"5 to 1", "(5$1)"},
      {"[1..6]", "([1h6])"},
      {"[1..3] and [7..9]", "([1h3]&[7h9])"},
      {"[1..5]+[2..3]", "([1h5]+[2h3])"},
      {"[10..10]-[3..3]", "([10]-[3])"},
  };
  for (const Case& c : cases) {
    Formula engine;
    engine.PrepareFormula(c.formula, 1);
    EXPECT_EQ(engine.PreparedText, c.prepared) << "formula '" << c.formula << "'";
  }
  // Encoding accepts unknown text and just wraps it; "x" fails later, at evaluation.
  EXPECT_EQ(Formula::EncodeFormula("x"), "(x)");
}
