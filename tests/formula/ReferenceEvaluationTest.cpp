// The engine's evaluation and long rewrites are built for speed and safety;
// here they are compared with the plain rules, followed literally, on many
// generated formulas.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <string>

#include "formula/Formula.h"
#include "formula/FormulaValue.h"
#include "formula/MathError.h"
#include "formula/RuleTable.h"
#include "formula/SharedRandom.h"

namespace {
// The evaluation exactly as the rules describe it: recursive, re-scanning.
class ReferenceEvaluator {
public:
  // Once set, Evaluate returns a default value without looking at its text, so one object serves
  // one formula.
  bool Failed = false;

  // Tries the text as a literal, then strips an outer pair of parentheses, then splits at one
  // operator and evaluates both sides. Number text that can't be read fails the whole formula,
  // while text that is merely no literal goes on to the next step.
  FormulaValue Evaluate(const std::string& text) {
    FormulaValue result;
    if (Failed) {
      return result;
    }
    try {
      if (result.ParseLiteral(text)) {
        return result;
      }
    } catch (const EConvertError&) {
      Failed = true;
      return FormulaValue();
    }
    const int length = static_cast<int>(text.size());
    // The positions count from 1, so 2 to length - 1 is the inside. For "(1)+(2)" the inside
    // "1)+(2" isn't balanced, and the parentheses stay.
    if (length >= 2 && text.front() == '(' && text.back() == ')' &&
        Formula::IsBalanced(text, 2, length - 1)) {
      return Evaluate(text.substr(1, text.size() - 2));
    }
    int paren = 0, bracket = 0, best = 0, position = 0;
    for (int i = 1; i <= length; ++i) {
      const char c = text[i - 1];
      paren += (c == '(') - (c == ')');
      bracket += (c == '[') - (c == ']');
      const int rank = Formula::OperatorRank(c);
      // The >= lets a later operator of equal rank win, which groups from the left: 1-2-3 splits
      // at the second minus into 1-2 and 3.
      if (paren == 0 && bracket == 0 && rank >= best && rank > 0) {
        best = rank;
        position = i;
      }
    }
    if (position == 0) {
      Failed = true;
      return FormulaValue();
    }
    // The right side goes first because operators inside either side may draw, and the engine's
    // generator state is compared afterwards. As position counts from 1, substr(position) starts
    // just after the operator.
    FormulaValue right = Evaluate(text.substr(position));
    if (Failed) {
      return FormulaValue();
    }
    FormulaValue left = Evaluate(text.substr(0, position - 1));
    if (Failed) {
      return FormulaValue();
    }
    try {
      return Apply(text[position - 1], left, right);
    } catch (const EMathError&) {
      Failed = true;
      return FormulaValue();
    }
  }

private:
  static FormulaValue Number(Real x) {
    FormulaValue value;
    value.Number = x;
    return value;
  }
  // Stands in for a quotient by zero; a dividend of 0 gets the positive limit.
  static Real Limit(Real left) { return left >= 0 ? 2000000000.0 : -2000000000.0; }

  static FormulaValue Apply(char op, FormulaValue& left, FormulaValue& right) {
    if (op == '$') {
      FormulaValue result;
      result.IsNumber = false;
      // A range gives its lowest value on the left and its highest on the right, so [1h3]$[5h9]
      // becomes 1 to 9.
      result.RangeValue.AddInterval(
          left.IsNumber ? RoundToInt64(left.Number) : left.RangeValue.LowBound(),
          right.IsNumber ? RoundToInt64(right.Number) : right.RangeValue.HighBound());
      return result;
    }
    if (op == '#') {
      if (left.IsNumber && right.IsNumber) {
        return Number(left.Number == right.Number);
      }
      if (!left.IsNumber && right.IsNumber) {
        return Number(left.RangeValue.Contains(right.Number));
      }
      if (left.IsNumber) {
        return Number(right.RangeValue.Contains(left.Number));
      }
      // Only when both sides are ranges does this operator draw, and only from the left one.
      const Real drawn = left.AsNumber();
      return Number(right.RangeValue.Contains(drawn));
    }
    if (op == '&' || op == '|') {
      if (left.IsNumber && right.IsNumber) {
        const bool a = left.Number != 0, b = right.Number != 0;
        return Number(op == '&' ? (a && b) : (a || b));
      }
      FormulaValue result;
      result.IsNumber = false;
      if (!left.IsNumber && !right.IsNumber) {
        result.RangeValue.Assign(left.RangeValue);
        result.RangeValue.AppendRange(right.RangeValue);
      } else {
        // Both operators join here; & doesn't intersect. The number is appended after the range
        // whichever side it was on, so 7&[1h3] gives [1h3;7].
        result.RangeValue.Assign(left.IsNumber ? right.RangeValue : left.RangeValue);
        result.RangeValue.AddValue(left.IsNumber ? left.Number : right.Number);
      }
      return result;
    }
    // The left value is drawn before the right one, the reverse of the order in which the sides
    // were evaluated.
    const Real a = left.AsNumber();
    const Real b = right.AsNumber();
    switch (op) {
    case '+':
      return Number(CheckedResult(a + b));
    case '-':
      return Number(CheckedResult(a - b));
    case '*':
      return Number(CheckedResult(a * b));
    case '/':
      return Number(b == 0 ? Limit(a) : CheckedResult(a / b));
    case 'f':
      return Number(b == 0 ? Limit(a) : static_cast<Real>(TruncToInt64(a / b)));
    case 'g': {
      // The divisor loses its fraction first, so 0,5 counts as zero. The remainder is taken from
      // magnitudes and gets the dividend's sign: -7 by 3 gives 7 - 3 * 2 = 1, then -1.
      const int64_t d = TruncToInt64(b);
      if (d == 0) {
        return Number(Limit(a));
      }
      const Real x = Abs(a), y = Abs(static_cast<Real>(d));
      const Real r =
          static_cast<Real>(TruncToInt64(x - y * static_cast<Real>(TruncToInt64(x / y))));
      return Number(a < 0 ? -r : r);
    }
    case '<':
      return Number(a < b);
    case '>':
      return Number(a > b);
    case 'b':
      return Number(a <= b);
    case 'c':
      return Number(a >= b);
    case '=':
      return Number(a == b);
    default:
      return Number(a != b);
    }
  }
};

std::string RandomText(std::mt19937& generator, const std::string& alphabet, size_t length) {
  std::string text(length, ' ');
  for (char& c : text) {
    c = alphabet[generator() % alphabet.size()];
  }
  return text;
}
} // namespace

TEST(ReferenceEvaluation, EngineAgreesWithTheLiteralRules) {
  std::mt19937 generator(31337);
  const std::string alphabets[] = {"()+-*/fg<>=bce#$&|0123456789,h;[]", "(((())))+-*12[]h;",
                                   "123,()+-*/fg", "[1h3;5]&|#$()2-"};
  int evaluated = 0;
  for (int round = 0; round < 20000; ++round) {
    const std::string& alphabet = alphabets[round % 4];
    const std::string text = "(" + RandomText(generator, alphabet, 1 + generator() % 24) + ")";
    const uint64_t seed = generator();

    CurrentRandom().Seed(seed);
    ReferenceEvaluator reference;
    FormulaValue value = reference.Evaluate(text);
    Real x = reference.Failed ? 0 : value.AsNumber();
    // The negated comparison also sends a NaN to the lower limit.
    x = !(x >= -2000000000.0) ? Real(-2000000000.0) : (x > 2000000000.0 ? Real(2000000000.0) : x);
    const int32_t expected =
        reference.Failed
            ? 0
            : static_cast<int32_t>(RoundToInt64(x + RealFromBits(0x3FDA, 0xAFEBFF0BCB24AAFF)));
    // Saved before the reseeding below, to show that the engine drew equally often.
    const uint32_t expectedState = CurrentRandom().GetState();

    CurrentRandom().Seed(seed);
    Formula engine;
    engine.PreparedText = text.substr(1, text.size() - 2);
    engine.EvaluateFormula(std::array<int32_t, 48>{});
    ASSERT_EQ(engine.EvalFailed, reference.Failed) << text;
    ASSERT_EQ(engine.ResultValue, expected) << text;
    ASSERT_EQ(CurrentRandom().GetState(), expectedState) << "draws differ for " << text;
    evaluated += reference.Failed ? 0 : 1;
  }
  EXPECT_GT(evaluated, 2000) << "too few generated formulas evaluate to say much";
}

TEST(ReferenceEvaluation, CountedRewritesAgreeWithPlainOnes) {
  std::mt19937 generator(4711);
  const std::string alphabets[] = {"()+-*/,1 [p]h;.", "(()))(+-", "((),,1)(-+*/", "[p1]()+-,;h0"};
  for (int round = 0; round < 120; ++round) {
    const std::string text = RandomText(generator, alphabets[round % 4], 256 + generator() % 3000);
    // Texts have at least 256 characters, so the first formula starts out counted; the largest
    // size_t then turns counting off for the second.
    SetPatternIndexMinimumLength(256);
    Formula counted;
    counted.PrepareFormula(text, 1);
    SetPatternIndexMinimumLength(static_cast<size_t>(-1));
    Formula plain;
    plain.PrepareFormula(text, 1);
    // The setting is shared, so it is put back before the assertions, which leave the test at the
    // first mismatch.
    SetPatternIndexMinimumLength(256);
    ASSERT_EQ(counted.PreparedText, plain.PreparedText) << text;
    ASSERT_EQ(counted.HasError, plain.HasError) << text;
    ASSERT_EQ(counted.TextAltered, plain.TextAltered) << text;
  }
}
