#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <string>

#include "support/DecimalText.h"

namespace {

// Exact values made by correctly rounded arithmetic: Whole / Divisor is the
// 80-bit number nearest to the quotient, as a correct reading must be.
Real Quotient(int64_t Whole, int64_t Divisor) {
  return Real(Whole) / Real(Divisor);
}

struct Reading {
  const char* Text;
  Real Expected;
};

TEST(DecimalText, ReadsEveryDigitOf80Bits) {
  // Values that a double-precision reading would round differently.
  for (const Reading& row :
       {Reading{"123456789012345678", Real(int64_t(123456789012345678))},
        Reading{"0.1", Quotient(1, 10)}, Reading{"0.3", Quotient(3, 10)},
        Reading{"18446744073709551615", Real(~uint64_t(0))}, Reading{"2.5e3", Real(2500)},
        Reading{"0.000000000000000000001", Quotient(1, 1000000000000000000) / 1000},
        Reading{"635316902.9918115", Quotient(6353169029918115, 10000000)}}) {
    Real value = -1;
    bool outOfRange = true;
    EXPECT_TRUE(ReadDecimal(row.Text, value, outOfRange)) << row.Text;
    EXPECT_FALSE(outOfRange) << row.Text;
    EXPECT_EQ(value, row.Expected) << row.Text;
  }
  Real a = 0, b = 0, c = 0;
  bool outOfRange = false;
  ASSERT_TRUE(ReadDecimal("0.1", a, outOfRange) && ReadDecimal("0.2", b, outOfRange) &&
              ReadDecimal("0.3", c, outOfRange));
  EXPECT_EQ(a + b, c); // true in 80 bits, false in 64
}

// Texts exactly halfway between two 80-bit numbers go to the even one; a
// digit far beyond the midpoint still decides.
TEST(DecimalText, ReadsMidpointsToEven) {
  struct Row {
    const char* Text;
    uint16_t Top;
    uint64_t Significand;
  };
  for (const Row& row : {
           // 2^64 + 1 and 2^64 + 3: halfway above 2^64 (spacing 2).
           Row{"18446744073709551617", 0x403F, 0x8000000000000000},
           Row{"18446744073709551619", 0x403F, 0x8000000000000002},
           Row{"18446744073709551617.000000000000000000000000000001", 0x403F, 0x8000000000000001},
           // Halfway between 1 and the next number up, 1 + 2^-63: to 1.
           Row{"1.0000000000000000000542101086242752217003726400434970855712890625", 0x3FFF,
               0x8000000000000000},
           // The largest number; beyond it by half a unit overflows (tested below).
           Row{"1.18973149535723176502e4932", 0x7FFE, 0xFFFFFFFFFFFFFFFF},
       }) {
    Real value = 0;
    bool outOfRange = false;
    ASSERT_TRUE(ReadDecimal(row.Text, value, outOfRange)) << row.Text;
    EXPECT_EQ(ToExtended(value).SignAndExponent(), row.Top) << row.Text;
    EXPECT_EQ(ToExtended(value).Significand(), row.Significand) << row.Text;
  }
}

TEST(DecimalText, RefusesOtherFormsAndTellsRangeErrors) {
  for (const char* text :
       {"", "1.", ".5", "1e", "-1", " 1", "1 ", "0x1", "inf", "nan", "1,5", "1e+5", "1..2"}) {
    Real value = 7;
    bool outOfRange = false;
    EXPECT_FALSE(ReadDecimal(text, value, outOfRange)) << text;
    EXPECT_EQ(value, 7) << text;
  }
  // Overflow, underflow to zero, and a subnormal that is not exact.
  for (const char* text : {"1e99999", "1e-99999", "1.2e4932", "1e-4951", "1e-4940"}) {
    Real value = 7;
    bool outOfRange = false;
    EXPECT_TRUE(ReadDecimal(text, value, outOfRange)) << text;
    EXPECT_TRUE(outOfRange) << text;
    EXPECT_EQ(value, 7) << text;
  }
  // A long run of digits is read whole, however many there are.
  Real value = 0;
  bool outOfRange = true;
  ASSERT_TRUE(ReadDecimal("0." + std::string(30000, '0') + "1e30000", value, outOfRange));
  EXPECT_FALSE(outOfRange);
  EXPECT_EQ(value, Quotient(1, 10));
}

TEST(DecimalText, FormatsAsPrintfGeneral) {
  struct Row {
    Real Value;
    const char* Expected;
  };
  const Real huge = Real(1e300) * Real(1e300);
  const Real tiny = Real(1e-300) * Real(1e-300);
  for (const Row& row :
       {Row{Quotient(1, 10) + Quotient(2, 10), "0.3"}, Row{2.5, "2.5"}, Row{-7, "-7"}, Row{0, "0"},
        Row{-Real(0), "-0"}, Row{Real(int64_t(123456789012345)), "123456789012345"},
        Row{Real(int64_t(1234567890123456)), "1.23456789012346e+15"}, Row{1e15, "1e+15"},
        Row{Quotient(1, 10000), "0.0001"}, Row{Quotient(1, 100000), "1e-05"},
        Row{Quotient(2, 3), "0.666666666666667"}, Row{huge, "1e+600"},
        Row{-Quotient(123456, 1000000000), "-0.000123456"},
        Row{Quotient(9999999999999999, 10), "1e+15"},
        Row{Quotient(9999999999999999, 100), "100000000000000"}, Row{tiny, "1e-600"},
        // Exact ties of the decimal digits go to the even digit.
        Row{Real(int64_t(1234567890123425)) / 10, "123456789012342"},
        Row{Real(int64_t(1234567890123435)) / 10, "123456789012344"},
        Row{RealFromBits(0x0000, 1), "3.64519953188247e-4951"},
        Row{RealFromBits(0x7FFE, ~uint64_t(0)), "1.18973149535723e+4932"},
        Row{RealFromBits(0x7FFF, Extended::IntegerBit), "inf"},
        Row{RealFromBits(0xFFFF, Extended::IntegerBit), "-inf"},
        Row{RealFromBits(0xFFFF, 0xC000000000000000), "-nan"}}) {
    EXPECT_EQ(FormatGeneral(row.Value, 15), row.Expected);
  }
}

// Every value written with 21 significant digits reads back to itself.
TEST(DecimalText, TwentyOneDigitsReadBackExactly) {
  uint64_t state = 12345;
  const auto next = [&] {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return state;
  };
  for (int i = 0; i < 3000; ++i) {
    // Exponents near 1 mostly, every hundredth one anywhere in the range.
    const uint16_t exponent = static_cast<uint16_t>(
        i % 100 == 0 ? 1 + next() % 0x7FFE : 16383 - 70 + static_cast<int>(next() % 140));
    const Real value = RealFromBits(exponent, next() | (1ull << 63));
    Real read = 0;
    bool outOfRange = false;
    std::string text = FormatGeneral(value, 21);
    const size_t plus = text.find('+');
    if (plus != std::string::npos) {
      text.erase(plus, 1); // the reading takes no "+" in an exponent
    }
    ASSERT_TRUE(ReadDecimal(text, read, outOfRange)) << text;
    ASSERT_FALSE(outOfRange) << text;
    ASSERT_EQ(ToExtended(read).Significand(), ToExtended(value).Significand()) << text;
    ASSERT_EQ(ToExtended(read).SignAndExponent(), ToExtended(value).SignAndExponent()) << text;
  }
}

TEST(DecimalText, ALocaleWithADecimalCommaChangesNothing) {
  const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
  const char* found = nullptr;
  for (const char* name : {"ru_RU.UTF-8", "de_DE.UTF-8", "Russian_Russia.1251", "ru-RU"}) {
    if (std::setlocale(LC_NUMERIC, name) != nullptr) {
      found = name;
      break;
    }
  }
  if (found == nullptr) {
    GTEST_SKIP() << "no locale with a decimal comma is installed";
  }
  Real value = 0;
  bool outOfRange = false;
  const bool read = ReadDecimal("2.5", value, outOfRange);
  const std::string text = FormatGeneral(0.25, 15);
  std::setlocale(LC_NUMERIC, saved.c_str());
  EXPECT_TRUE(read) << found;
  EXPECT_EQ(value, 2.5) << found;
  EXPECT_EQ(text, "0.25") << found;
}

} // namespace
