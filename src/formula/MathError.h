#pragma once
// The floating-point faults that the formula engine's arithmetic can run
// into. The engine checks for them explicitly (a non-finite value, a value
// outside the signed 64-bit range converted to a whole number) and raises
// EMathError; the evaluator catches it and reports the failure through its
// flags, so nothing of it reaches the engine's callers.
#include <cstdint>

#include "support/Exception.h"

class EMathError : public Exception {
public:
  using Exception::Exception;
};

// X truncated toward zero into Result; false, Result untouched, when X is
// no number, infinite or outside the signed 64-bit range.
bool TryTruncToInt64(long double x, int64_t& result);
// X rounded to the nearest integer, halves to the even neighbour; false as
// for TryTruncToInt64.
bool TryRoundToInt64(long double x, int64_t& result);
// X truncated toward zero; EMathError when X is no number, infinite or
// outside the signed 64-bit range.
int64_t TruncToInt64(long double x);
// X rounded to the nearest integer, halves to the even neighbour; EMathError
// as for TruncToInt64.
int64_t RoundToInt64(long double x);
// Raises EMathError unless X is finite.
long double CheckedResult(long double x);
