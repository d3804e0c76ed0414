#pragma once
// The arithmetic of formula operators on numbers and the final rounding,
// shared by the text-rewriting evaluator and by compiled formulas so that
// both compute bit for bit alike in 80-bit precision.
#include <cstdint>

constexpr long double FormulaResultLimit = 2000000000.0L;

// Whether Op turns both of its operands into numbers (arithmetic and
// comparisons), as opposed to "$", "#", "&" and "|".
bool IsNumericOperator(char Op);

// Left Op Right for a numeric operator; false on a floating-point fault
// (overflow, an invalid operation, a quotient beyond 64-bit whole numbers).
// Division by zero is no fault: it gives the limit with the left sign.
bool CombineNumbers(char Op, long double Left, long double Right, long double& Result);

// The value a formula yields: X clamped to the limits, then rounded to the
// nearest whole number with halves upwards.
int32_t FormulaResultValue(long double X);
