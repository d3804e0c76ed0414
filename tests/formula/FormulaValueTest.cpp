/*
 * Checks how a formula value is read from literal text, drawn from and copied. ParseLiteral has
 * three outcomes here: it takes the text as a number or a range, returns false for text that is no
 * literal, or throws EConvertError for number text it can't read. The tests look at IsNumber,
 * Number and the printed RangeValue afterwards. AsNumber draws from the shared generator, so the
 * draw test seeds that first.
 */
#include <gtest/gtest.h>

#include <set>

#include "formula/FormulaValue.h"
#include "formula/SharedRandom.h"

TEST(VariantLiteral, NumbersRangesAndNonLiterals) {
  struct Case {
    const char* text;
    bool literal;
    bool isNumber;
    Real number;
    const char* range;
  };
  // The rejected rows expect what a new value holds: the number 0 and an empty range, which prints
  // as "[". The comma is the decimal sign, so "2,5" is a literal and "2.5" is not.
  const Case cases[] = {
      {"", true, true, 0, "["},           {"0007", true, true, 7, "["},
      {"2,5", true, true, 2.5, "["},      {",", true, true, 0, "["},
      {",5", true, true, 0.5, "["},       {"5,", true, true, 5, "["},
      {"15E2", true, true, 1500, "["},    {"2.5", false, true, 0, "["},
      {"[1h5]", true, false, 0, "[1h5]"}, {"[1h5]-[2h3]", true, false, 0, "[1h5;-2h3]"},
      {"[3]", true, false, 0, "[3]"},     {"[p1]", false, true, 0, "["},
      {"[", false, true, 0, "["},         {"5]", false, true, 0, "["},
      {"-5", false, true, 0, "["},        {"(1)", false, true, 0, "["},
  };
  for (const Case& c : cases) {
    FormulaValue value;
    EXPECT_EQ(value.ParseLiteral(c.text), c.literal) << c.text;
    EXPECT_EQ(value.IsNumber, c.isNumber) << c.text;
    EXPECT_EQ(value.Number, c.number) << c.text;
    EXPECT_EQ(value.RangeValue.ToText(), c.range) << c.text;
  }
}

TEST(VariantLiteral, UnreadableNumberTextIsAReadingFailure) {
  for (const char* text : {"1,2,3", "E5", "5E", "1,5,5", "1E2E3"}) {
    FormulaValue value;
    EXPECT_THROW(value.ParseLiteral(text), EConvertError) << text;
  }
  FormulaValue huge;
  EXPECT_THROW(huge.ParseLiteral("1" + std::string(6000, '0')), EConvertError);
}

TEST(VariantLiteral, ReadingIsExact80Bit) {
  EXPECT_EQ(ReadCommaNumber("0,1"), Real(1) / 10);
  EXPECT_EQ(ReadCommaNumber("0,1") + ReadCommaNumber("0,2"), ReadCommaNumber("0,3"));
  // This whole number lies above 2^53, so a detour through a 64-bit double would round it.
  EXPECT_EQ(ReadCommaNumber("123456789012345678"), Real(int64_t(123456789012345678)));
  // 10^-6001 is below the smallest 80-bit value and reads as zero instead of failing.
  EXPECT_EQ(ReadCommaNumber("0," + std::string(6000, '0') + "1"), Real(0));
}

TEST(VariantLiteral, RejectedTextLeavesValueAsItWas) {
  FormulaValue value;
  value.ParseLiteral("[2h4]");
  EXPECT_FALSE(value.ParseLiteral("x"));
  EXPECT_FALSE(value.IsNumber);
  EXPECT_EQ(value.RangeValue.ToText(), "[2h4]");
}

TEST(VariantValue, RangeDrawsAnewEveryTime) {
  CurrentRandom().Seed(3);
  FormulaValue three;
  three.ParseLiteral("[3]");
  EXPECT_FALSE(three.IsNumber);
  EXPECT_EQ(three.Number, 0);
  EXPECT_EQ(three.AsNumber(), 3);

  FormulaValue die;
  die.ParseLiteral("[1h6]");
  std::set<Real> seen;
  for (int i = 0; i < 200; ++i) {
    seen.insert(die.AsNumber());
  }
  EXPECT_EQ(seen, (std::set<Real>{1, 2, 3, 4, 5, 6}));
}

TEST(VariantValue, AssignCopiesTheRange) {
  FormulaValue source;
  source.ParseLiteral("[1h5]");
  FormulaValue copy;
  copy.Assign(source);
  // Changing the copy shows whether the two values share interval storage.
  copy.RangeValue.AddInterval(9, 9);
  EXPECT_EQ(source.RangeValue.ToText(), "[1h5]");
  EXPECT_EQ(copy.RangeValue.ToText(), "[1h5;9]");
  EXPECT_FALSE(copy.IsNumber);

  copy.Clear();
  EXPECT_TRUE(copy.IsNumber);
  EXPECT_EQ(copy.Number, 0);
  EXPECT_EQ(copy.RangeValue.Count, 0);
}
