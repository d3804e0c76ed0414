/*
 * Pins down how formula source text becomes the coded text that is evaluated, where operators such
 * as >= and div are single characters. PrepareFormula repairs the text and records in flags what
 * it could not repair, while EncodeFormula only translates it. The cases are tables of source and
 * expected text, with FlagsOf packing the engine's flags into one comparable value. The helpers
 * for replacing, balance and operator rank are checked on their own at the end.
 */
#include <gtest/gtest.h>

#include "formula/Formula.h"

namespace {
// The constants below fill these fields by position, so a changed order silently changes their
// meaning.
struct Flags {
  bool IsTrivial = false;
  bool HasError = false;
  bool UnbalancedBrackets = false;
  bool BadNumber = false;
  bool BadParameter = false;
  bool BadRange = false;
};

bool operator==(const Flags& a, const Flags& b) {
  return a.IsTrivial == b.IsTrivial && a.HasError == b.HasError &&
         a.UnbalancedBrackets == b.UnbalancedBrackets && a.BadNumber == b.BadNumber &&
         a.BadParameter == b.BadParameter && a.BadRange == b.BadRange;
}

// Lets gtest print the flags by name when a comparison fails. It must share the namespace of Flags
// to be found by argument-dependent lookup.
std::ostream& operator<<(std::ostream& out, const Flags& f) {
  return out << "{trivial " << f.IsTrivial << " error " << f.HasError << " unbalanced "
             << f.UnbalancedBrackets << " number " << f.BadNumber << " parameter " << f.BadParameter
             << " range " << f.BadRange << "}";
}

Flags FlagsOf(const Formula& engine) {
  return {engine.IsTrivial, engine.HasError,     engine.UnbalancedBrackets,
          engine.BadNumber, engine.BadParameter, engine.BadRange};
}

const Flags Clean{};
const Flags Trivial{true};
const Flags WrongParameter{false, true, false, false, true, false};
const Flags WrongRange{false, true, false, false, false, true};
// Unreadable number text is both an error and trivial, because its prepared form is replaced by
// the parameter [p1].
const Flags WrongNumber{true, true, false, true, false, false};
const Flags Unbalanced{false, true, true, false, false, false};
} // namespace

TEST(PrepareFormula, CodedFormAndFlags) {
  struct Case {
    const char* source;
    const char* prepared;
    Flags flags;
  };
  // Neighbouring operators shrink to one, and the pair decides which: "2*-3" keeps the minus,
  // "[p1]>=-3" keeps the comparison, "5--3" becomes a plus. Adjacent operands gain a
  // multiplication sign. Parameters outside 1 to 48 and ranges without numbers become [err].
  // 1234567890 is capped at 999999999; inside brackets the range minimum starts at 200000000,
  // hence [200000000h999999999]. "2)+(3" counts as balanced because the added outer pair completes
  // it.
  const Case cases[] = {
      {"x>=2 and y<=3", "(2&3)", Clean},
      {"2(3+4)", "(2*(3+4))", Clean},
      {"(1)(2)", "((1)*(2))", Clean},
      {"2[p1]", "(2*[p1])", Clean},
      {"[p1]3", "([p1]*3)", Clean},
      {"[1..3][4..6]", "([1h3]*[4h6])", Clean},
      {"[1..3],5", "([1h3]*0,5)", Clean},
      {"2*-3", "(2-3)", Clean},
      {"5--3", "(5+3)", Clean},
      {"3+-+-2", "(3+2)", Clean},
      {"4/*2", "(4*2)", Clean},
      {"5=>3", "(5=3)", Clean},
      {"7 mod -3", "(7-3)", Clean},
      {"[p1]>=-3", "([p1]c3)", Clean},
      {"(-5)", "((-5))", Clean},
      {"-[p2]", "(-[p2])", Clean},
      {"[p01]", "([p1])", Clean},
      {"[p 1 2]", "([p12])", Clean},
      {"[P1]", "([p1])", Clean},
      {"[p48]", "([p48])", Clean},
      {"[p1234]", "([err])", WrongParameter},
      {"[p123]", "([err])", WrongParameter},
      {"[p49]", "([err])", WrongParameter},
      {"[p0]", "([err])", WrongParameter},
      {"[p]", "([err])", WrongParameter},
      {"[5..1]", "([1h5])", Clean},
      {"[1..2..3]", "([1h3])", Clean},
      {"[--3..-1]", "([-1h3])", Clean},
      {"[1;;2]", "([1;2])", Clean},
      {"[h5]", "([5])", Clean},
      {"[5h]", "([5])", Clean},
      {"[]", "([err])", WrongRange},
      {"[1..5] + [abc]", "([1h5]+[err])", WrongRange},
      {"[p1] div 2 + [p3]*(1..5)", "([p1]f2+[p3]*(15))", Clean},
      {"1.5+2,25", "(1,5+2,25)", Clean},
      {"0.00001", "(0,0001)", Clean},
      {"1234567890", "(999999999)", Clean},
      {"[1234567890]", "([200000000h999999999])", Clean},
      {"0007+0,50", "(7+0,5)", Clean},
      {"1,23456789012345678", "(1,23456789012346)", Clean},
      {"[p1]*,5", "([p1]*0,5)", Clean},
      {"-,5", "(-0,5)", Clean},
      {"[p1] in [1..5]", "([p1]#[1h5])", Clean},
      {"1,2,3", "[p1]", WrongNumber},
      {"", "[p1]", Trivial},
      {"abc", "[p1]", Trivial},
      {"DIV", "[p1]", Trivial},
      {"=<", "[p1]", Trivial},
      {"((((()))))", "[p1]", Trivial},
      {"((2)", "(((2))", Unbalanced},
      {"[p1]", "([p1])", Clean},
      {"[p1", "(", Unbalanced},
      {"2)+(3", "(2)+(3)", Clean},
  };
  for (const Case& c : cases) {
    Formula engine;
    engine.PrepareFormula(c.source, 1);
    EXPECT_EQ(engine.PreparedText, c.prepared) << "source '" << c.source << "'";
    EXPECT_EQ(FlagsOf(engine), c.flags) << "source '" << c.source << "'";
    // The source is kept exactly as typed; only PreparedText holds the rewriting.
    EXPECT_EQ(engine.SourceText, c.source);
    EXPECT_FALSE(engine.EvalFailed);
    EXPECT_EQ(engine.ResultValue, 0);
  }
}

TEST(PrepareFormula, TrivialTextNamesTheGivenParameter) {
  Formula engine;
  engine.PrepareFormula("", 7);
  EXPECT_EQ(engine.PreparedText, "[p7]");
  EXPECT_TRUE(engine.IsTrivial);
  engine.PrepareFormula("[p7]", 7);
  EXPECT_EQ(engine.PreparedText, "([p7])");
  EXPECT_FALSE(engine.IsTrivial);
}

TEST(PrepareFormula, TextAlteredComparesTheDisplayForm) {
  struct Case {
    const char* source;
    bool altered;
  };
  // The display form spells word operators with spaces around them but has none around a plus, so
  // "3 mod 2" counts as unchanged and "[p1] + [p2]" as altered. Lower-casing [P1] or adding an
  // implied multiplication sign also counts.
  const Case cases[] = {
      {"[p1] in [1..5]", false},
      {"[p1]<>[p2]", false},
      {"3 mod 2", false},
      {"1 to 5", false},
      {"2 or 3 and 4", false},
      {"7 div 2", false},
      {"-5", false},
      {"(-5)", true},
      {"[p1] + [p2]", true},
      {"[P1]", true},
      {"2(3)", true},
      {"", false},
      {"((2)", true},
  };
  for (const Case& c : cases) {
    Formula engine;
    engine.PrepareFormula(c.source, 1);
    EXPECT_EQ(engine.TextAltered, c.altered) << "source '" << c.source << "'";
  }
}

TEST(PrepareFormula, StartsFromAClearEngine) {
  Formula engine;
  // This text raises both BadParameter, through [p0], and UnbalancedBrackets; neither may leak
  // into the next preparation of the same engine.
  engine.PrepareFormula("[p0]+((1", 1);
  ASSERT_TRUE(engine.HasError);
  engine.PrepareFormula("1+1", 1);
  EXPECT_FALSE(engine.HasError);
  EXPECT_FALSE(engine.BadParameter);
  EXPECT_FALSE(engine.UnbalancedBrackets);
  EXPECT_EQ(engine.PreparedText, "(1+1)");
}

TEST(EncodeFormula, LightRewritingOnly) {
  struct Case {
    const char* source;
    const char* coded;
  };
  // No repair happens here: "2*-3" keeps both operators and "(" stays open. Letters without a
  // meaning are dropped, but b and c survive because they are also the codes for <= and >=.
  // Dropping the d from "<d>" joins the two signs, which then read as <>. In "..." the first two
  // points become h and the third a decimal comma.
  const Case cases[] = {
      {"[p1] in [1..5]", "([p1]#[1h5])"},
      {"Div", "(f)"},
      {"d i v", "(v)"},
      {"[p1]>=3", "([p1]c3)"},
      {"2*-3", "(2*-3)"},
      {"7 mod -3", "(7g-3)"},
      {"[p01]", "([p01])"},
      {"(", "(()"},
      {"", "()"},
      {"1.5.5", "(1,5,5)"},
      {"a <> b or c <= d", "(eb|cb)"},
      {"<d>", "(e)"},
      {"1 TO 5 AND [P2]", "(1$5&[p2])"},
      {"...", "(h,)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Formula::EncodeFormula(c.source), c.coded) << "source '" << c.source << "'";
  }
}

TEST(ReplaceAll, LeftToRightWithoutRescanning) {
  struct Case {
    const char* text;
    const char* pattern;
    const char* replacement;
    const char* expected;
  };
  // "aaaa" matches at the first and third character and gives "aa"; scanning the output again
  // would shrink it to "a", and would never end for "a" to "aa". An empty pattern changes nothing.
  const Case cases[] = {
      {"aaaa", "aa", "a", "aa"},    {"abcabc", "b", "", "acac"}, {"ab", "abc", "x", "ab"},
      {"", "a", "b", ""},           {"abc", "", "x", "abc"},     {"aXa", "a", "aa", "aaXaa"},
      {"<br><br>", "<br>", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReplaceAll(c.text, c.pattern, c.replacement), c.expected) << c.text;
  }
}

// Positions count from 1 and include both ends. In "(1)+(2)" positions 2 to 6 hold "1)+(2", where
// the counts match but a closing one comes first, so the outer characters are not a pair. A span
// that ends before it starts is balanced.
TEST(IsBalanced, CountsOnlyWithinPositions) {
  EXPECT_TRUE(Formula::IsBalanced("(())", 1, 4));
  EXPECT_FALSE(Formula::IsBalanced(")(", 1, 2));
  EXPECT_FALSE(Formula::IsBalanced("((1)", 1, 4));
  EXPECT_TRUE(Formula::IsBalanced("((1)", 2, 4));
  EXPECT_FALSE(Formula::IsBalanced("(1)+(2)", 2, 6));
  EXPECT_TRUE(Formula::IsBalanced("()", 2, 1));
}

TEST(OperatorRank, LoosenessOrder) {
  // The evaluation splits at the highest rank first, so a higher rank binds more loosely: "8/2*3"
  // splits at the multiplication and gives 12. Characters that are no operators, including the h
  // inside ranges, yield -1.
  const std::pair<char, int> ranks[] = {{'/', 1}, {'f', 1},  {'g', 1},  {'*', 2},  {'-', 3},
                                        {'+', 4}, {'$', 5},  {'#', 6},  {'<', 7},  {'=', 7},
                                        {'>', 7}, {'b', 7},  {'c', 7},  {'e', 7},  {'&', 8},
                                        {'|', 9}, {'h', -1}, {'(', -1}, {'p', -1}, {'1', -1}};
  for (const auto& [c, rank] : ranks) {
    EXPECT_EQ(Formula::OperatorRank(c), rank) << c;
  }
}
