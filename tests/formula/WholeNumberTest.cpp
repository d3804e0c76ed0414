// The conversions of formula values to whole numbers take a quick way for
// values below 2^62; they must agree with plain truncation and rounding on
// either side of that bound, at halves and beyond the 64-bit range.
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <limits>

#include "formula/MathError.h"

namespace {
constexpr long double TwoPow62 = 4611686018427387904.0L;
constexpr long double TwoPow63 = 9223372036854775808.0L;

bool PlainFits(long double whole) {
  return std::isfinite(whole) && whole >= -TwoPow63 && whole < TwoPow63;
}
} // namespace

TEST(WholeNumber, TruncationAndRoundingAgreeWithThePlainForms) {
  ASSERT_EQ(std::fegetround(), FE_TONEAREST);
  const long double inf = std::numeric_limits<long double>::infinity();
  const long double values[] = {
      0.0L,
      -0.0L,
      0.5L,
      1.5L,
      2.5L,
      -0.5L,
      -1.5L,
      -2.5L,
      2.4999999999L,
      -7.75L,
      1e-30L,
      -1e-30L,
      std::nextafter(0.5L, 0.0L),
      std::nextafter(-0.5L, 0.0L),
      2000000000.5L,
      -2000000000.5L,
      TwoPow62 - 0.5L,
      -(TwoPow62 - 0.5L),
      TwoPow62 - 1.5L,
      TwoPow62,
      -TwoPow62,
      TwoPow62 + 1,
      TwoPow63 - 1,
      TwoPow63 - 0.5L,
      TwoPow63,
      -TwoPow63,
      -TwoPow63 - 1,
      1e30L,
      inf,
      -inf,
      std::numeric_limits<long double>::quiet_NaN(),
  };
  for (const long double x : values) {
    int64_t truncated = 0;
    const long double plainTruncated = std::trunc(x);
    ASSERT_EQ(TryTruncToInt64(x, truncated), PlainFits(plainTruncated)) << x;
    if (PlainFits(plainTruncated)) {
      EXPECT_EQ(truncated, static_cast<int64_t>(plainTruncated)) << x;
    }
    int64_t rounded = 0;
    const long double plainRounded = std::nearbyint(x); // halves to even
    ASSERT_EQ(TryRoundToInt64(x, rounded), PlainFits(plainRounded)) << x;
    if (PlainFits(plainRounded)) {
      EXPECT_EQ(rounded, static_cast<int64_t>(plainRounded)) << x;
    }
  }
}
