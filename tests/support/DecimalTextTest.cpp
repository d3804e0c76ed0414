/*
 * Checks reading and printing of decimal numbers in long double, with digits a 64-bit double would
 * lose. ReadDecimal reports bad form through its result and range errors through a flag, and
 * FormatGeneral is held to 15 significant digits in the style of printf's %g. Both are compared
 * with the standard library over generated values where it can do the conversion, and both must
 * ignore the locale. The expected values assume an 80-bit long double.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <string>

#include "support/DecimalText.h"

namespace {

struct Reading {
  const char* Text;
  long double Expected;
};

TEST(DecimalText, ReadsEveryDigitOf80Bits) {
  // Values that a double-precision reading would round differently.
  for (const Reading& row :
       {Reading{"123456789012345678", 123456789012345678.0L}, Reading{"0.1", 0.1L},
        Reading{"0.3", 0.3L}, Reading{"18446744073709551615", 18446744073709551615.0L},
        Reading{"2.5e3", 2500.0L}, Reading{"0.000000000000000000001", 1e-21L}}) {
    // Both outputs start with wrong values, so a call that returns true without setting them fails
    // the test.
    long double value = -1;
    bool outOfRange = true;
    EXPECT_TRUE(ReadDecimal(row.Text, value, outOfRange)) << row.Text;
    EXPECT_FALSE(outOfRange) << row.Text;
    EXPECT_EQ(value, row.Expected) << row.Text;
  }
  long double a = 0, b = 0, c = 0;
  bool outOfRange = false;
  ASSERT_TRUE(ReadDecimal("0.1", a, outOfRange) && ReadDecimal("0.2", b, outOfRange) &&
              ReadDecimal("0.3", c, outOfRange));
  EXPECT_EQ(a + b, c); // true in 80 bits, false in 64
}

TEST(DecimalText, RefusesOtherFormsAndTellsRangeErrors) {
  // The form is strict: a point needs digits on both sides, no sign is taken, not even in "1e+5",
  // and blanks around the number are refused. The value stays untouched on refusal.
  for (const char* text :
       {"", "1.", ".5", "1e", "-1", " 1", "1 ", "0x1", "inf", "nan", "1,5", "1e+5", "1..2"}) {
    long double value = 7;
    bool outOfRange = false;
    EXPECT_FALSE(ReadDecimal(text, value, outOfRange)) << text;
    EXPECT_EQ(value, 7) << text;
  }
  // The form is right here, so the result is true although no value is stored. A caller must look
  // at outOfRange before using the value.
  for (const char* text : {"1e99999", "1e-99999"}) {
    long double value = 7;
    bool outOfRange = false;
    EXPECT_TRUE(ReadDecimal(text, value, outOfRange)) << text;
    EXPECT_TRUE(outOfRange) << text;
    EXPECT_EQ(value, 7) << text;
  }
}

TEST(DecimalText, FormatsAsPrintfGeneral) {
  struct Row {
    long double Value;
    const char* Expected;
  };
  // Fixed notation holds for decimal exponents from -4 to 14, taken after rounding.
  // 999999999999999.9 rounds up to 10^15 and so prints as 1e+15, while 99999999999999.99 becomes
  // 10^14 and still fits in 15 digits.
  for (const Row& row :
       {Row{0.1L + 0.2L, "0.3"}, Row{2.5L, "2.5"}, Row{-7, "-7"}, Row{0, "0"},
        Row{123456789012345.0L, "123456789012345"},
        Row{1234567890123456.0L, "1.23456789012346e+15"}, Row{1e15L, "1e+15"},
        Row{0.0001L, "0.0001"}, Row{0.00001L, "1e-05"}, Row{2.0L / 3, "0.666666666666667"},
        Row{1e300L * 1e300L, "1e+600"}, Row{-0.000123456L, "-0.000123456"},
        Row{999999999999999.9L, "1e+15"}, Row{99999999999999.99L, "100000000000000"},
        Row{1e-300L * 1e-300L, "1e-600"}}) {
    EXPECT_EQ(FormatGeneral(row.Value, 15), row.Expected);
  }
}

#if defined(__GLIBCXX__) && defined(__cpp_lib_to_chars) && !defined(_WIN32)
// Where the standard library converts long double itself, both ways give
// the same digits over values of every size.
TEST(DecimalText, AgreesWithTheStandardLibrary) {
  uint64_t state = 12345;
  // The lowest 11 bits are dropped because in a generator of this kind they repeat soonest;
  // numbers of up to 53 bits remain.
  const auto next = [&] {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return state >> 11;
  };
  for (int i = 0; i < 20000; ++i) {
    // The powers of ten run from -50 to 29, and the division gives most values a long fraction to
    // round.
    const long double value = static_cast<long double>(next()) *
                              std::pow(10.0L, static_cast<int>(next() % 80) - 50) /
                              static_cast<long double>(1 + next() % 1000);
    char buffer[64];
    const auto end =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15).ptr;
    ASSERT_EQ(FormatGeneral(value, 15), std::string(buffer, end)) << i;
    const std::string text =
        std::to_string(next()) + "." + std::to_string(next()) + "e" + std::to_string(next() % 40);
    long double expected = 0, read = 0;
    bool outOfRange = false;
    std::from_chars(text.data(), text.data() + text.size(), expected);
    ASSERT_TRUE(ReadDecimal(text, read, outOfRange)) << text;
    ASSERT_EQ(read, expected) << text;
  }
}
#endif

TEST(DecimalText, ALocaleWithADecimalCommaChangesNothing) {
  // Copied into a string because a later setlocale call may overwrite the text it returned.
  const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
  const char* found = nullptr;
  // Locale names differ between systems, so the first one installed is used. A failed setlocale
  // changes nothing, and the skip below therefore has nothing to restore.
  for (const char* name : {"ru_RU.UTF-8", "de_DE.UTF-8", "Russian_Russia.1251", "ru-RU"}) {
    if (std::setlocale(LC_NUMERIC, name) != nullptr) {
      found = name;
      break;
    }
  }
  if (found == nullptr) {
    GTEST_SKIP() << "no locale with a decimal comma is installed";
  }
  long double value = 0;
  bool outOfRange = false;
  const bool read = ReadDecimal("2.5", value, outOfRange);
  const std::string text = FormatGeneral(0.25L, 15);
  // The locale belongs to the whole process, so it is put back before the checks and does not
  // reach other tests.
  std::setlocale(LC_NUMERIC, saved.c_str());
  EXPECT_TRUE(read) << found;
  EXPECT_EQ(value, 2.5L) << found;
  EXPECT_EQ(text, "0.25") << found;
}

} // namespace
