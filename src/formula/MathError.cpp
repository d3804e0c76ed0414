/*
 * Turns a failed conversion to a 64-bit integer, or a result that is not finite, into an
 * EMathError. The conversions try first, so the message text is built only on failure.
 */
#include "formula/MathError.h"

#include <string>

#include "support/DecimalText.h"

namespace {
[[noreturn]] void FailConversion(Real original) {
  if (!IsFinite(original)) {
    throw EMathError("Invalid floating point operation: no finite number");
  }
  throw EMathError("Invalid floating point operation: " + FormatGeneral(original, 21) +
                   " does not fit a 64-bit integer");
}
} // namespace

int64_t TruncToInt64(Real x) {
  int64_t result = 0;
  if (!TryTruncToInt64(x, result)) {
    FailConversion(x);
  }
  return result;
}

int64_t RoundToInt64(Real x) {
  int64_t result = 0;
  if (!TryRoundToInt64(x, result)) {
    FailConversion(x);
  }
  return result;
}

Real CheckedResult(Real x) {
  // NaN and the infinities give different messages; a finite value passes through unchanged.
  if (IsNaN(x)) {
    throw EMathError("Invalid floating point operation");
  }
  if (IsInfinite(x)) {
    throw EMathError("Floating point overflow");
  }
  return x;
}
