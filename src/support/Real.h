/*
 * Picks Real at compile time and converts between it and Extended. With the hardware type, thin
 * wrappers over the C math library do the arithmetic helpers and the two conversions copy raw
 * bits; with the software type both conversions return their argument. RealFromBits goes through
 * FromExtended, so callers can write a constant as bits in either build.
 */
#pragma once
// The number type of formula arithmetic: the 80-bit extended format, the
// same bits on every processor. It is the software type everywhere; a build
// with ROZEZ_HARDWARE_REAL on x86 uses the x87's long double instead, which
// must play identically (the tests compare the two).
#include <cmath>
#include <cstdint>
#include <cstring>

#include "support/Extended.h"

#ifdef ROZEZ_HARDWARE_REAL
// The bit copies below need a 64-bit significand; where long double is a plain double, digits is
// 53 and the build stops here.
static_assert(std::numeric_limits<long double>::digits == 64,
              "ROZEZ_HARDWARE_REAL needs the x87 extended long double");
using Real = long double;

inline bool IsNaN(long double x) {
  return std::isnan(x);
}
inline bool IsInfinite(long double x) {
  return std::isinf(x);
}
inline bool IsFinite(long double x) {
  return std::isfinite(x);
}
inline long double Abs(long double x) {
  return std::fabs(x);
}
inline long double Trunc(long double x) {
  return std::trunc(x);
}
inline long double Floor(long double x) {
  return std::floor(x);
}
inline long double Ceil(long double x) {
  return std::ceil(x);
}
// Follows the current rounding mode, by default ties to even: 2.5 gives 2, where RoundHalfAway
// gives 3.
inline long double NearbyInt(long double x) {
  return std::nearbyint(x);
}
inline long double RoundHalfAway(long double x) {
  return std::round(x);
}
inline long double FMod(long double x, long double y) {
  return std::fmod(x, y);
}
inline bool TryTruncToInt64(long double x, int64_t& result) {
  if (!std::isfinite(x)) {
    return false;
  }
  const long double whole = std::trunc(x);
  // The upper bound is exclusive because 2^63 does not fit int64_t, and casting it would be
  // undefined; -2^63 fits. On false, result stays untouched.
  if (!(whole >= -9223372036854775808.0L && whole < 9223372036854775808.0L)) {
    return false;
  }
  result = static_cast<int64_t>(whole);
  return true;
}
inline bool TryRoundToInt64(long double x, int64_t& result) {
  return TryTruncToInt64(std::nearbyint(x), result);
}
inline Extended ToExtended(long double x) {
  unsigned char bytes[sizeof x] = {};
  std::memcpy(bytes, &x, sizeof x);
  uint64_t significand = 0;
  uint16_t top = 0;
  std::memcpy(&significand, bytes, 8);
  std::memcpy(&top, bytes + 8, 2);
  return Extended::FromBits(top, significand);
}
inline long double FromExtended(Extended x) {
  // Zeroed so that the padding beyond the ten value bytes is defined.
  unsigned char bytes[sizeof(long double)] = {};
  const uint64_t significand = x.Significand();
  const uint16_t top = x.SignAndExponent();
  std::memcpy(bytes, &significand, 8);
  std::memcpy(bytes + 8, &top, 2);
  long double value = 0;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}
#else
using Real = Extended;

inline Extended ToExtended(Extended x) {
  return x;
}
inline Extended FromExtended(Extended x) {
  return x;
}
#endif

inline Real RealFromBits(uint16_t SignAndExponent, uint64_t Significand) {
  return FromExtended(Extended::FromBits(SignAndExponent, Significand));
}
