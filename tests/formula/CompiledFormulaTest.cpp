// A compiled formula must give what the text-rewriting evaluator gives:
// the value, the failure flags and the generator's state afterwards (the
// same draws in the same order), for every formula and every set of values.
#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "formula/CompiledFormula.h"
#include "formula/Formula.h"
#include "formula/SharedRandom.h"

namespace {
using Values = std::array<int32_t, 48>;

struct Outcome {
  int32_t Value;
  bool EvalFailed;
  bool HasError;
  uint32_t GeneratorState;
};

bool operator==(const Outcome& a, const Outcome& b) {
  return a.Value == b.Value && a.EvalFailed == b.EvalFailed && a.HasError == b.HasError &&
         a.GeneratorState == b.GeneratorState;
}

std::ostream& operator<<(std::ostream& out, const Outcome& o) {
  return out << "{" << o.Value << " failed " << o.EvalFailed << " error " << o.HasError << " state "
             << o.GeneratorState << "}";
}

std::string Describe(const Values& values) {
  std::string text;
  for (size_t i = 0; i < 8; ++i) {
    text += (i ? "," : "") + std::to_string(values[i]);
  }
  return text + ",...";
}

// One formula in both forms a quest uses: the full rewriting (N > 0) or the
// light one (N = 0).
class FormulaPair {
public:
  FormulaPair(const std::string& text, int n)
      : Text(text), N(n),
        Compiled(n > 0 ? CompiledFormula::Prepare(text, n) : CompiledFormula::Encode(text)) {
    if (N > 0) {
      Prepared.PrepareFormula(Text, N);
    } else {
      Prepared.PreparedText = Formula::EncodeFormula(Text);
    }
  }

  // A fresh engine per evaluation, as the prepared one left it.
  Outcome Reference(const Values& values, uint32_t seed) const {
    RandomGenerator random;
    random.Seed(seed);
    Formula engine = Prepared;
    engine.EvaluateFormula(values, random);
    return {engine.ResultValue, engine.EvalFailed, engine.HasError, random.GetState()};
  }

  Outcome Evaluate(const Values& values, uint32_t seed) const {
    RandomGenerator random;
    random.Seed(seed);
    const FormulaResult result = Compiled.Evaluate(values.data(), random);
    return {result.Value, result.EvalFailed, result.HasError, random.GetState()};
  }

  std::string Text;
  int N;
  CompiledFormula Compiled;

private:
  Formula Prepared;
};

// Formula texts as authors write them, and as careless or hostile ones do.
class FormulaWriter {
public:
  explicit FormulaWriter(uint32_t seed) : Random(seed) {}

  std::string RandomFormula() {
    std::string text = Expression(0);
    // Now and then a character goes missing or a stray one creeps in.
    const int mutations = Pick(6) == 0 ? 1 + Pick(2) : 0;
    for (int i = 0; i < mutations && !text.empty(); ++i) {
      const size_t at = Pick(static_cast<int>(text.size()));
      if (Pick(2) == 0) {
        text.erase(at, 1);
      } else {
        static const std::string stray = "()[]-+*/.,;hp0123456789 x<>=";
        text.insert(at, 1, stray[Pick(static_cast<int>(stray.size()))]);
      }
    }
    return text;
  }

private:
  int Pick(int n) { return static_cast<int>(Random() % static_cast<uint32_t>(n)); }

  template <size_t Size> const char* OneOf(const char* const (&choices)[Size]) {
    return choices[Pick(static_cast<int>(Size))];
  }

  std::string Expression(int depth) {
    if (depth > 2 || Pick(3) == 0) {
      return Operand(depth);
    }
    static const char* const operators[] = {"+",      "-",     "*",     "/",     " div ", " mod ",
                                            "<",      ">",     "<=",    ">=",    "=",     "<>",
                                            " in ",   " to ",  " and ", " or ",  "+",     "-",
                                            "*",      " and ", " ",     "--",    "*-",    "+-",
                                            " mod -", "..",    "<=>",   " in -", " to -", " or "};
    return Expression(depth + 1) + OneOf(operators) + Expression(depth + 1);
  }

  std::string Operand(int depth) {
    switch (Pick(20)) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
      return Reference();
    case 6:
    case 7:
    case 8:
    case 9:
      return Number();
    case 10:
    case 11:
    case 12:
      return RangeText();
    case 13:
    case 14:
      return "-" + Operand(depth + 1);
    case 15:
    case 16: {
      // Parentheses, now and then left open or closed twice.
      static const char* const opening[] = {"(", "(", "(", "(", "(", "(", "((", ""};
      static const char* const closing[] = {")", ")", ")", ")", ")", ")", "))", ""};
      return OneOf(opening) + Expression(depth + 1) + OneOf(closing);
    }
    case 17:
      return Reference() + Operand(depth + 1); // glued atoms
    case 18:
      return "(" + Operand(depth + 1) + ")";
    default: {
      static const char* const odd[] = {"x",  "[",  "]",   ";",   "..", ".", "h",
                                        "()", "[p", "[p[", "[p1", "E",  "",  "[err]"};
      return OneOf(odd);
    }
    }
  }

  std::string Reference() {
    static const char* const unusual[] = {"[p0]",   "[p49]", "[p01]",   "[P2]",     "[p 1 2]",
                                          "[p123]", "[p]",   "[p[p1]]", "[p[p1]2]", "[p1[p2]]"};
    if (Pick(16) == 0) {
      return OneOf(unusual);
    }
    // Mostly the first few parameters, so that values meet their formulas.
    const int n = Pick(4) == 0 ? 1 + Pick(48) : 1 + Pick(5);
    return "[p" + std::to_string(n) + "]";
  }

  std::string Number() {
    static const char* const numbers[] = {"0",
                                          "1",
                                          "2",
                                          "3",
                                          "7",
                                          "12",
                                          "100",
                                          "999",
                                          "1.5",
                                          "2,25",
                                          ",5",
                                          "5,",
                                          "0.00001",
                                          "1234567890",
                                          "1,2,3",
                                          "0007",
                                          "2.5",
                                          "10000000000000000000000",
                                          "99999999999999999999",
                                          "3E2",
                                          "123456789012345678",
                                          "0,5",
                                          "4294967296",
                                          "2147483648"};
    return OneOf(numbers);
  }

  std::string RangeText() {
    static const char* const fixed[] = {"[1..5]",    "[5..1]",  "[-3..-1]", "[1..3;7..9]", "[]",
                                        "[;]",       "[1;;2]",  "[h5]",     "[--3..-1]",   "[7]",
                                        "[1..2..3]", "[-5..5]", "[0]",      "[1..6;6]"};
    if (Pick(2) == 0) {
      return OneOf(fixed);
    }
    std::string text = "[";
    const int items = 1 + Pick(3);
    for (int i = 0; i < items; ++i) {
      text += (i ? ";" : "") + std::to_string(Pick(21) - 10);
      if (Pick(2) == 0) {
        text += ".." + std::to_string(Pick(41) - 20);
      }
    }
    return text + "]";
  }

  std::mt19937 Random;
};

// Values from the everyday to the extreme, negatives included.
Values RandomValues(std::mt19937& random) {
  static const int32_t extremes[] = {std::numeric_limits<int32_t>::min(),
                                     std::numeric_limits<int32_t>::max(),
                                     -2000000000,
                                     2000000000,
                                     1000000000,
                                     -1,
                                     0};
  Values values{};
  for (int32_t& v : values) {
    switch (random() % 6) {
    case 0:
      v = 0;
      break;
    case 1:
      v = extremes[random() % std::size(extremes)];
      break;
    case 2:
      v = static_cast<int32_t>(random());
      break;
    default:
      v = static_cast<int32_t>(random() % 41) - 20;
    }
  }
  return values;
}

void ExpectAgreement(const FormulaPair& formula, const Values& values, uint32_t seed) {
  ASSERT_EQ(formula.Evaluate(values, seed), formula.Reference(values, seed))
      << "formula '" << formula.Text << "' (" << (formula.N > 0 ? "prepared" : "encoded")
      << ", coded '" << formula.Compiled.PreparedText() << "', "
      << (formula.Compiled.IsCompiled() ? "compiled" : "falls back") << ") with values "
      << Describe(values) << " and seed " << seed;
}
} // namespace

TEST(CompiledFormula, AgreesWithTheTextRewritingEvaluatorOnGeneratedFormulas) {
  FormulaWriter writer(20261221);
  std::mt19937 random(4242);
  int compiled = 0;
  int evaluations = 0;
  int succeeded = 0;
  for (int round = 0; round < 2000; ++round) {
    const std::string text = writer.RandomFormula();
    for (const int n : {0, 1 + static_cast<int>(random() % 48)}) {
      const FormulaPair formula(text, n);
      for (int trial = 0; trial < 3; ++trial) {
        const Values values = RandomValues(random);
        const uint32_t seed = random();
        ExpectAgreement(formula, values, seed);
        ++evaluations;
        compiled += formula.Compiled.IsCompiled() ? 1 : 0;
        succeeded += formula.Evaluate(values, seed).HasError ? 0 : 1;
      }
    }
  }
  // Most formulas must take the compiled way and most must yield a value,
  // or the comparison says little.
  EXPECT_GT(compiled, evaluations * 2 / 3);
  EXPECT_GT(succeeded, evaluations / 3);
}

TEST(CompiledFormula, AgreesOnHandPickedFormulas) {
  // Each operator with numbers and ranges on either side, failures of every
  // kind, and the shapes that decide between compiling and falling back.
  const char* const formulas[] = {
      "[p1]>3 and [p2]<=[p5]",
      "[p3]+[2..5]",
      "[p1] mod 3 + 1",
      "[p4] in [1..5;8;10..12]",
      "[1..3] and [7..9]",
      "[1..5]+[2..3]",
      "[1..5]*[2..3] > [p1]",
      "[1..3] or 5",
      "5 or [1..3]",
      "[p1] and [p2] or [p3]",
      "[1..4] in [2..3]",
      "[p1] in [p2]",
      "[1..9] to [3..4]",
      "[p1] to [p2]",
      "[p1] to [1..4]",
      "([1..5] and [p1]) in [3]",
      "[1..6]*[p2]-[p3]/[2..3]",
      "[p1] div [p2] + [p1] mod [p2]",
      "[p1] div 0 + -[p2] mod 0,5",
      "-[p1]",
      "--[p1]",
      "(-[p1])*(-[p2])",
      "[10..10]-[3..3]",
      "[1..2]-[p1]",
      "[p1]-[1..2]",
      "99999999999999999999 div 1",
      "1 mod 99999999999999999999",
      "99999999999999999999 to 1",
      "[1] in 99999999999999999999",
      "99999999999999999999 and [1..2]",
      "10000000000000000000000 or [p1]",
      "1,2,3+[p1]",
      "x+[1..5]",
      "[1..5]+1+x",
      "[p01]+[p1]",
      "(",
      ")",
      "()",
      "",
      "[p1]",
      "[p48]*[p47]*[p46]*[p45]",
      "[p1]*[p1]*[p1]*[p1]*[p1]*[p1]*[p1]*[p1]*[p1]*[p1]",
      "1))-[p1]+(((2",
      "(1))*[p1]",
  };
  std::mt19937 random(7);
  for (const char* text : formulas) {
    for (const int n : {0, 1}) {
      const FormulaPair formula(text, n);
      for (int trial = 0; trial < 20; ++trial) {
        ExpectAgreement(formula, RandomValues(random), random());
      }
    }
  }
}

TEST(CompiledFormula, FallsBackWhereTheStructureDependsOnTheValues) {
  // Glued digits make one number, a positive value keeps range text one
  // range literal, a value completes a later reference: each reads
  // differently with a positive and a negative value of parameter 1. A
  // negative value's own "-" standing outside all brackets (after a surplus
  // ")") is not taken apart either.
  struct Case {
    const char* Text;
  };
  const Case cases[] = {
      {"[p1]5"},        {"5[p1]"},   {"[p1][p2]"}, {"[p1],5"},    {"[2]-[p1]-[3]"},
      {"[1..2]-[p1]]"}, {"[p[p1]]"}, {"[p1[p2]]"}, {"1)))-[p1]"},
  };
  std::mt19937 random(99);
  for (const Case& c : cases) {
    const FormulaPair formula(c.Text, 0);
    EXPECT_FALSE(formula.Compiled.IsCompiled()) << c.Text;
    for (const int32_t value : {3, -3, 12, 0}) {
      Values values{};
      values[0] = value;
      values[1] = 2;
      ExpectAgreement(formula, values, random());
    }
  }

  // What the fall-back is for: with parameter 1 = 3 the first two read as
  // 35 and as a random draw of [2;-200000000..200000000], with -3 as a
  // failure and as 2 - (-3) - 3.
  Values positive{};
  positive[0] = 3;
  Values negative{};
  negative[0] = -3;
  const FormulaPair glued("[p1]5", 0);
  EXPECT_EQ(glued.Evaluate(positive, 1).Value, 35);
  EXPECT_TRUE(glued.Evaluate(negative, 1).EvalFailed);
  const FormulaPair joined("[2]-[p1]-[3]", 0);
  EXPECT_EQ(joined.Evaluate(negative, 1).Value, 2);
  EXPECT_NE(joined.Evaluate(positive, 1).GeneratorState,
            joined.Evaluate(negative, 1).GeneratorState)
      << "only the range literal draws";
}

TEST(CompiledFormula, EverydayFormulasAreCompiled) {
  const char* const formulas[] = {
      "[p1]>3 and [p2]<=[p5]", "[p3]+[2..5]",
      "[p1] mod 3 + 1",        "[p4] in [1..5;8;10..12]",
      "[1..3] and [7..9]",     "[p1] to [p4]",
      "-[p2]*(0.5+[p3])",      "([p7] div 10) * [p2] - [p8] / 3",
  };
  for (const char* text : formulas) {
    EXPECT_TRUE(CompiledFormula::Encode(text).IsCompiled()) << text;
    EXPECT_TRUE(CompiledFormula::Prepare(text, 1).IsCompiled()) << text;
  }
}

TEST(CompiledFormula, OversizedFormulasKeepTheTextRewritingEvaluator) {
  // A chain far beyond any quest's formula: the evaluator that copes with
  // any size takes it, and the outcome is the same.
  std::string chain = "[p1]";
  while (chain.size() < 5000) {
    chain += "+[1..3]";
  }
  const FormulaPair formula(chain, 0);
  EXPECT_FALSE(formula.Compiled.IsCompiled());
  Values values{};
  values[0] = -7;
  ExpectAgreement(formula, values, 5);
}
