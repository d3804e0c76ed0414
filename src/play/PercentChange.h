#pragma once
// A change of a parameter by a percent of its value: the value over 100
// times the percent, in 80-bit arithmetic, rounded to the nearest whole
// number with halves to even. Computed wide, so that the sum cannot
// overflow before the parameter's bounds clamp it.
#include <cstdint>

#include "support/Real.h"

inline int64_t PercentChange(int32_t Value, int32_t Percent) {
  return Value + static_cast<int64_t>(
                     NearbyInt(static_cast<Real>(Value) / 100 * static_cast<Real>(Percent)));
}
