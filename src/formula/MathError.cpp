#include "formula/MathError.h"

#include <cmath>

namespace {
// 2^63, exactly representable in 80-bit extended precision.
constexpr long double TwoPow63 = 9223372036854775808.0L;

int64_t ToInt64(long double whole, long double original) {
  if (!(whole >= -TwoPow63 && whole < TwoPow63)) {
    throw EMathError("Invalid floating point operation: " + std::to_string(original) +
                     " does not fit a 64-bit integer");
  }
  return static_cast<int64_t>(whole);
}
} // namespace

int64_t TruncToInt64(long double x) {
  if (!std::isfinite(x)) {
    throw EMathError("Invalid floating point operation: no finite number");
  }
  return ToInt64(std::trunc(x), x);
}

int64_t RoundToInt64(long double x) {
  if (!std::isfinite(x)) {
    throw EMathError("Invalid floating point operation: no finite number");
  }
  // The fraction of an 80-bit value is exact, so the tie test is exact too.
  long double whole = std::floor(x);
  const long double fraction = x - whole;
  if (fraction > 0.5L || (fraction == 0.5L && std::fmod(whole, 2.0L) != 0)) {
    whole += 1;
  }
  return ToInt64(whole, x);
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
