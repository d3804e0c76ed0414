#pragma once
// The arithmetic of formula operators on numbers and the final rounding,
// shared by the text-rewriting evaluator and by compiled formulas so that
// both compute bit for bit alike in 80-bit precision.
#include <cstdint>

#include "formula/MathError.h"

constexpr Real FormulaResultLimit = 2000000000.0;

// Whether Op turns both of its operands into numbers (arithmetic and
// comparisons), as opposed to "$", "#", "&" and "|".
bool IsNumericOperator(char Op);

namespace formula_arithmetic {
// 0.00000000001 as the 80-bit format holds it (a function, not a global, so
// that no order of initialisation matters; the compiler folds it).
inline Real HalfUpNudge() {
  return RealFromBits(0x3FDA, 0xAFEBFF0BCB24AAFF);
}

inline Real DivisionByZero(Real left) {
  return left >= 0 ? FormulaResultLimit : -FormulaResultLimit;
}

inline bool Finite(Real x, Real& result) {
  result = x;
  return IsFinite(x);
}
} // namespace formula_arithmetic

// Left Op Right for a numeric operator; false on a floating-point fault
// (overflow, an invalid operation, a quotient beyond 64-bit whole numbers).
// Division by zero is no fault: it gives the limit with the left sign.
inline bool CombineNumbers(char Op, Real Left, Real Right, Real& Result) {
  const Real a = Left;
  const Real b = Right;
  switch (Op) {
  case '+':
    return formula_arithmetic::Finite(a + b, Result);
  case '-':
    return formula_arithmetic::Finite(a - b, Result);
  case '*':
    return formula_arithmetic::Finite(a * b, Result);
  case '/':
    if (b == 0) {
      Result = formula_arithmetic::DivisionByZero(a);
      return true;
    }
    return formula_arithmetic::Finite(a / b, Result);
  case 'f': {
    if (b == 0) {
      Result = formula_arithmetic::DivisionByZero(a);
      return true;
    }
    int64_t quotient = 0;
    if (!TryTruncToInt64(a / b, quotient)) {
      return false;
    }
    Result = static_cast<Real>(quotient);
    return true;
  }
  case 'g': {
    int64_t d = 0;
    if (!TryTruncToInt64(b, d)) {
      return false;
    }
    if (d == 0) {
      Result = formula_arithmetic::DivisionByZero(a);
      return true;
    }
    const Real absA = Abs(a);
    const Real absD = Abs(static_cast<Real>(d));
    int64_t quotient = 0;
    int64_t remainder = 0;
    if (!TryTruncToInt64(absA / absD, quotient) ||
        !TryTruncToInt64(absA - absD * static_cast<Real>(quotient), remainder)) {
      return false;
    }
    const Real r = static_cast<Real>(remainder);
    Result = a < 0 ? -r : r;
    return true;
  }
  case '<':
    Result = a < b ? 1 : 0;
    return true;
  case '>':
    Result = a > b ? 1 : 0;
    return true;
  case 'b':
    Result = a <= b ? 1 : 0;
    return true;
  case 'c':
    Result = a >= b ? 1 : 0;
    return true;
  case '=':
    Result = a == b ? 1 : 0;
    return true;
  default:
    Result = a != b ? 1 : 0;
    return true;
  }
}

// The value a formula yields: X clamped to the limits, then rounded to the
// nearest whole number with halves upwards.
inline int32_t FormulaResultValue(Real X) {
  Real x = X;
  if (!(x >= -FormulaResultLimit)) {
    x = -FormulaResultLimit;
  }
  if (x > FormulaResultLimit) {
    x = FormulaResultLimit;
  }
  // The small addend makes halves round upwards; from 2^28 on it is below
  // half the 80-bit spacing and halves go to the even neighbour again.
  int64_t rounded = 0;
  TryRoundToInt64(x + formula_arithmetic::HalfUpNudge(), rounded);
  return static_cast<int32_t>(rounded);
}
