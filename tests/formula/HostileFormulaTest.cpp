// Formula texts are outside input: no length or nesting may crash the
// player, exhaust its stack or hang it.
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>

#include "formula/Formula.h"
#include "formula/RuleTable.h"
#include "formula/SharedRandom.h"

namespace {
std::string Repeat(const std::string& piece, size_t times) {
  std::string text;
  text.reserve(piece.size() * times);
  for (size_t i = 0; i < times; ++i) {
    text += piece;
  }
  return text;
}

std::string Nested(const std::string& inside, size_t depth) {
  return std::string(depth, '(') + inside + std::string(depth, ')');
}

// Takes the full path: complete rewriting, then evaluation with all 48 parameters at 0. Evaluation
// is skipped after an error or for trivial text, so such an engine comes back as preparation left
// it.
Formula PreparedAndEvaluated(const std::string& formula) {
  Formula engine;
  engine.PrepareFormula(formula, 1);
  if (!engine.HasError && !engine.IsTrivial) {
    engine.EvaluateFormula(std::array<int32_t, 48>{});
  }
  return engine;
}

// Sets PreparedText from the light coding, which bypasses PrepareFormula and its 64 KB limit, so
// far longer texts reach the evaluator.
Formula EncodedAndEvaluated(const std::string& formula) {
  Formula engine;
  engine.PreparedText = Formula::EncodeFormula(formula);
  engine.EvaluateFormula(std::array<int32_t, 48>{});
  return engine;
}

void ExpectValue(const Formula& engine, int32_t value) {
  EXPECT_FALSE(engine.HasError);
  EXPECT_FALSE(engine.EvalFailed);
  EXPECT_EQ(engine.ResultValue, value);
}

// A failed engine always looks the same to its callers.
void ExpectConsistent(const Formula& engine) {
  // A failed evaluation must also raise HasError. The reverse need not hold, because preparation
  // can set HasError on its own.
  EXPECT_EQ(engine.EvalFailed && !engine.HasError, false);
  if (engine.EvalFailed) {
    EXPECT_EQ(engine.ResultValue, 0);
  }
  EXPECT_GE(engine.ResultValue, -2000000000);
  EXPECT_LE(engine.ResultValue, 2000000000);
}
} // namespace

TEST(HostileFormula, TenThousandNestedParenthesesEvaluate) {
  // The sum must stay grouped: (1+2)*2 is 6, while 1+2*2 would be 5. Redundant parentheses are
  // kept in the prepared text.
  const Formula prepared = PreparedAndEvaluated(Nested("1+2", 10000) + "*2");
  EXPECT_EQ(prepared.PreparedText, "(" + Nested("1+2", 10000) + "*2)");
  ExpectValue(prepared, 6);
  ExpectValue(EncodedAndEvaluated(Nested("[1..1]+2", 10000)), 3);
}

TEST(HostileFormula, FarDeeperNestingStillEvaluates) {
  ExpectValue(EncodedAndEvaluated(Nested("7", 100000)), 7);
  // Every level is a unary minus: 0 - (0 - (...)).
  ExpectValue(EncodedAndEvaluated(Repeat("-(", 20000) + "5" + std::string(20000, ')')), 5);
  // An odd number of minus signs flips the result. The missing left operand is an empty text,
  // which reads as 0.
  ExpectValue(EncodedAndEvaluated(Repeat("-(", 20001) + "5" + std::string(20001, ')')), -5);
}

TEST(HostileFormula, LongOperatorChainsEvaluateExactly) {
  // 64001 characters, just within the preparation limit; the next chain has 199999 and needs the
  // encoded path.
  ExpectValue(PreparedAndEvaluated("1" + Repeat("+1", 32000)), 32001);
  ExpectValue(EncodedAndEvaluated("1" + Repeat("+1", 99999)), 100000);
  // Subtraction must group from the left. Grouped from the right, 20000 ones would cancel in pairs
  // and give 0.
  ExpectValue(EncodedAndEvaluated("0" + Repeat("-1", 20000)), -20000);
  // Unions nested either way stay linear.
  ExpectValue(EncodedAndEvaluated(Repeat("[2]&(", 20000) + "[2]" + std::string(20000, ')')), 2);
  ExpectValue(EncodedAndEvaluated("[3]" + Repeat(" or [3]", 20000)), 3);
}

TEST(HostileFormula, SixtyFourKilobytesOfNestedEmptyParenthesesPrepareExactly) {
  // Each pass of the rewriting removes only the innermost pairs.
  Formula engine;
  // 32768 pairs make exactly 65536 characters, the longest text that is still processed.
  engine.PrepareFormula(Nested("", 32768), 1);
  EXPECT_TRUE(engine.IsTrivial);
  EXPECT_FALSE(engine.HasError);
  EXPECT_EQ(engine.PreparedText, "[p1]");

  // The empty pairs vanish, but those between 1 and 2 must still leave one multiplication sign
  // behind.
  engine.PrepareFormula(Nested("()", 16000) + "1(" + Nested("", 16000) + ")2", 1);
  EXPECT_EQ(engine.PreparedText, "(1*2)");
  EXPECT_FALSE(engine.HasError);
}

TEST(HostileFormula, PreparationRefusesTextsBeyondSixtyFourKilobytes) {
  Formula engine;
  engine.PrepareFormula(std::string(65536, '1'), 1);
  EXPECT_FALSE(engine.HasError) << "64 KB is processed";
  EXPECT_EQ(engine.PreparedText, "(999999999)");

  // One character more is refused, and evaluating the refused engine must still give 0.
  engine.PrepareFormula(std::string(65537, '1'), 1);
  EXPECT_TRUE(engine.HasError);
  engine.EvaluateFormula(std::array<int32_t, 48>{});
  EXPECT_EQ(engine.ResultValue, 0);
}

TEST(HostileFormula, MegabyteTextsOfAnyContentEndCleanly) {
  // The fixed seed gives the same texts on each run, so a failure can be repeated. The empty
  // alphabet stands for arbitrary byte values.
  std::mt19937 generator(20240611);
  const std::string alphabets[] = {
      "()+-*/[]p1;h,.0", "()", "(1+", "[]h;-1", "dmoativn <>=.,()[]p0123456789", ""};
  for (const std::string& alphabet : alphabets) {
    std::string text(1 << 20, ' ');
    for (char& c : text) {
      c = alphabet.empty() ? static_cast<char>(generator())
                           : alphabet[generator() % alphabet.size()];
    }
    CurrentRandom().Seed(1);
    ExpectConsistent(EncodedAndEvaluated(text));
    // At 1048576 characters this meets the length refusal; the cut to 65536 below is what sends
    // the same content through the rewriting.
    ExpectConsistent(PreparedAndEvaluated(text));
    ExpectConsistent(PreparedAndEvaluated(text.substr(0, 65536)));
  }
}

TEST(HostileFormula, OversizedEvaluationsFailCleanly) {
  // Parameter values make the text grow past what is evaluated.
  std::string text = "([p1]";
  for (int i = 0; i < 200000; ++i) {
    text += "+[p1]";
  }
  Formula engine;
  engine.PreparedText = text + ")";
  std::array<int32_t, 48> values{};
  // The value takes eleven characters where [p1] takes four, so 200001 operands add about 1,4
  // million characters to a text of about one million.
  values[0] = -1000000000;
  engine.EvaluateFormula(values);
  EXPECT_TRUE(engine.EvalFailed);
  EXPECT_TRUE(engine.HasError);
  EXPECT_EQ(engine.ResultValue, 0);
}

// The counted index must never change what the rule passes produce.
TEST(RuleTable, IndexedPassesMatchPlainReplacement) {
  std::mt19937 generator(7);
  const std::string alphabet = "()+-;h,1";
  for (int round = 0; round < 200; ++round) {
    RuleTable table;
    const int rules = 1 + static_cast<int>(generator() % 6);
    for (int r = 0; r < rules; ++r) {
      std::string pattern(1 + generator() % 2, ' ');
      for (char& c : pattern) {
        c = alphabet[generator() % alphabet.size()];
      }
      std::string replacement(generator() % 3, ' ');
      for (char& c : replacement) {
        c = alphabet[generator() % alphabet.size()];
      }
      // Only shrinking rules, so that every table comes to rest.
      if (replacement.size() >= pattern.size()) {
        // Equal lengths could swap forever, as with "+" to "-" beside "-" to "+". Emptied, the
        // rule deletes its pattern and shortens the text at each match.
        replacement.clear();
      }
      table.push_back({pattern, replacement});
    }
    std::string text(300 + generator() % 700, ' ');
    for (char& c : text) {
      c = alphabet[generator() % alphabet.size()];
    }
    std::string expected = text;
    while (true) {
      // One round applies the rules in table order, each to the output of the one before. The text
      // is at rest only when a whole round changes nothing, since a late rule can create a match
      // for an earlier one.
      const std::string before = expected;
      for (const RewriteRule& rule : table) {
        expected = ReplaceAll(expected, rule.Pattern, rule.Replacement);
      }
      if (expected == before) {
        break;
      }
    }
    std::string actual = text;
    ApplyRuleTable(actual, table);
    ASSERT_EQ(actual, expected) << "round " << round;
  }
}
