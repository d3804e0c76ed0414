#pragma once
// The floating-point faults that the formula engine's arithmetic can run
// into. The engine checks for them explicitly (a non-finite value, a value
// outside the signed 64-bit range converted to a whole number) and raises
// EMathError; the evaluator catches it and reports the failure through its
// flags, so nothing of it reaches the engine's callers.
#include <cmath>
#include <cstdint>

#include "support/Exception.h"

class EMathError : public Exception {
public:
  using Exception::Exception;
};

namespace math_detail {
// Below this magnitude a value's nearest whole number fits 64 bits with room
// to spare, so it can be had from one llrint, which needs no change of the
// floating-point control word (a plain conversion does, and costs far more).
constexpr long double TwoPow62 = 4611686018427387904.0L;

inline bool IsSmall(long double x) {
  return x > -TwoPow62 && x < TwoPow62;
}

// The largest whole number not above X, for |X| < 2^62: whichever way
// llrint rounds, it lands on one of the two neighbours, and the test picks.
inline int64_t FloorSmall(long double x) {
  const int64_t nearest = std::llrint(x);
  return static_cast<long double>(nearest) > x ? nearest - 1 : nearest;
}

bool TryTruncLarge(long double x, int64_t& result);
bool TryRoundLarge(long double x, int64_t& result);
} // namespace math_detail

// X truncated toward zero into Result; false, Result untouched, when X is
// no number, infinite or outside the signed 64-bit range.
inline bool TryTruncToInt64(long double x, int64_t& result) {
  if (!math_detail::IsSmall(x)) {
    return math_detail::TryTruncLarge(x, result);
  }
  const int64_t floor = math_detail::FloorSmall(x);
  result = x < 0 && static_cast<long double>(floor) < x ? floor + 1 : floor;
  return true;
}

// X rounded to the nearest integer, halves to the even neighbour; false as
// for TryTruncToInt64. The fraction of an 80-bit value is exact, so the tie
// test is exact too.
inline bool TryRoundToInt64(long double x, int64_t& result) {
  if (!math_detail::IsSmall(x)) {
    return math_detail::TryRoundLarge(x, result);
  }
  const int64_t whole = math_detail::FloorSmall(x);
  const long double fraction = x - static_cast<long double>(whole);
  result = fraction > 0.5L || (fraction == 0.5L && (whole & 1) != 0) ? whole + 1 : whole;
  return true;
}
// X truncated toward zero; EMathError when X is no number, infinite or
// outside the signed 64-bit range.
int64_t TruncToInt64(long double x);
// X rounded to the nearest integer, halves to the even neighbour; EMathError
// as for TruncToInt64.
int64_t RoundToInt64(long double x);
// Raises EMathError unless X is finite.
long double CheckedResult(long double x);
