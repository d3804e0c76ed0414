/*
 * Converts long double values to 64-bit integers and turns what cannot be converted into
 * EMathError. The header's inline converters settle magnitudes below 2^62 themselves and hand the
 * rest to the Large functions here, which answer false on failure. The throwing wrappers call
 * those converters and raise the error when they get false.
 */
#include "formula/MathError.h"

#include <string>

namespace {
// 2^63, exactly representable in 80-bit extended precision.
constexpr long double TwoPow63 = 9223372036854775808.0L;

// The upper test is strict because 2^63 is one past the largest int64_t, while -2^63 itself still
// fits.
bool FitsInt64(long double whole) {
  return whole >= -TwoPow63 && whole < TwoPow63;
}

// 2.5 has the even floor 2 and stays 2; 3.5 has the odd floor 3 and becomes 4. For -2.5 the floor
// is -3 and fmod gives -1, hence the test against 0 rather than 1; the result is -2.
long double RoundHalfEven(long double x) {
  long double whole = std::floor(x);
  const long double fraction = x - whole;
  if (fraction > 0.5L || (fraction == 0.5L && std::fmod(whole, 2.0L) != 0)) {
    whole += 1;
  }
  return whole;
}

[[noreturn]] void FailConversion(long double original) {
  if (!std::isfinite(original)) {
    throw EMathError("Invalid floating point operation: no finite number");
  }
  throw EMathError("Invalid floating point operation: " + std::to_string(original) +
                   " does not fit a 64-bit integer");
}
} // namespace

namespace math_detail {
bool TryTruncLarge(long double x, int64_t& result) {
  if (!std::isfinite(x)) {
    return false;
  }
  const long double whole = std::trunc(x);
  if (!FitsInt64(whole)) {
    return false;
  }
  result = static_cast<int64_t>(whole);
  return true;
}

bool TryRoundLarge(long double x, int64_t& result) {
  if (!std::isfinite(x)) {
    return false;
  }
  const long double whole = RoundHalfEven(x);
  if (!FitsInt64(whole)) {
    return false;
  }
  result = static_cast<int64_t>(whole);
  return true;
}
} // namespace math_detail

int64_t TruncToInt64(long double x) {
  int64_t result = 0;
  if (!TryTruncToInt64(x, result)) {
    FailConversion(x);
  }
  return result;
}

int64_t RoundToInt64(long double x) {
  int64_t result = 0;
  if (!TryRoundToInt64(x, result)) {
    FailConversion(x);
  }
  return result;
}

long double CheckedResult(long double x) {
  if (std::isnan(x)) {
    throw EMathError("Invalid floating point operation");
  }
  if (std::isinf(x)) {
    throw EMathError("Floating point overflow");
  }
  return x;
}
