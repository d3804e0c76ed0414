#pragma once
// The floating-point faults that the formula engine's arithmetic can run
// into. The engine checks for them explicitly (a non-finite value, a value
// outside the signed 64-bit range converted to a whole number) and raises
// EMathError; the evaluator catches it and reports the failure through its
// flags, so nothing of it reaches the engine's callers.
#include <cstdint>

#include "support/Exception.h"
#include "support/Real.h"

class EMathError : public Exception {
public:
  using Exception::Exception;
};

// X truncated toward zero; EMathError when X is no number, infinite or
// outside the signed 64-bit range.
int64_t TruncToInt64(Real x);
// X rounded to the nearest integer, halves to the even neighbour; EMathError
// as for TruncToInt64.
int64_t RoundToInt64(Real x);
// Raises EMathError unless X is finite.
Real CheckedResult(Real x);
