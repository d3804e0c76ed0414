// The conversions of formula values to whole numbers must agree with plain
// truncation and rounding around 2^62 and 2^63, at halves and beyond the
// 64-bit range.
#include <gtest/gtest.h>

#include "formula/MathError.h"
#include "support/DecimalText.h"

namespace {
const Real TwoPow62 = 4611686018427387904.0;
const Real TwoPow63 = 9223372036854775808.0;
const Real Half = 0.5;

// The range is half open: -2^63 fits in 64 bits and 2^63 does not. The argument must already be
// whole, since 2^63 - 0.5 would pass here although it rounds to 2^63.
bool PlainFits(Real whole) {
  return IsFinite(whole) && whole >= -TwoPow63 && whole < TwoPow63;
}
} // namespace

TEST(WholeNumber, TruncationAndRoundingAgreeWithThePlainForms) {
  const Real inf = RealFromBits(0x7FFF, Extended::IntegerBit);
  // Real has a 64-bit significand, so 2^63 - 0.5 is held exactly. It truncates to 2^63 - 1, which
  // fits, but rounds to the even 2^63, which does not; the two conversions must differ here.
  const Real values[] = {
      0.0,
      -0.0,
      0.5,
      1.5,
      2.5,
      -0.5,
      -1.5,
      -2.5,
      Real(24999999999) / 10000000000,
      -7.75,
      1e-30,
      -1e-30,
      RealFromBits(0x3FFD, ~uint64_t(0)), // just below a half
      RealFromBits(0xBFFD, ~uint64_t(0)),
      2000000000.5,
      -2000000000.5,
      TwoPow62 - Half,
      -(TwoPow62 - Half),
      TwoPow62 - 3 * Half,
      TwoPow62,
      -TwoPow62,
      TwoPow62 + 1,
      TwoPow63 - 1,
      TwoPow63 - Half,
      TwoPow63,
      -TwoPow63,
      -TwoPow63 - 1,
      1e30,
      inf,
      -inf,
      RealFromBits(0xFFFF, 0xC000000000000000),
  };
  for (const Real x : values) {
    int64_t truncated = 0;
    const Real plainTruncated = Trunc(x);
    ASSERT_EQ(TryTruncToInt64(x, truncated), PlainFits(plainTruncated)) << FormatGeneral(x, 21);
    // The output is compared only when the value fits, because casting a larger one to int64_t is
    // undefined.
    if (PlainFits(plainTruncated)) {
      EXPECT_EQ(truncated, static_cast<int64_t>(plainTruncated)) << FormatGeneral(x, 21);
    }
    int64_t rounded = 0;
    const Real plainRounded = NearbyInt(x); // halves to even
    ASSERT_EQ(TryRoundToInt64(x, rounded), PlainFits(plainRounded)) << FormatGeneral(x, 21);
    if (PlainFits(plainRounded)) {
      EXPECT_EQ(rounded, static_cast<int64_t>(plainRounded)) << FormatGeneral(x, 21);
    }
  }
}
