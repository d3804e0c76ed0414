#pragma once
// Decimal text of 80-bit numbers, exact in both directions and the same on
// every system: the conversions are done here on whole numbers of any size,
// not by the C library (whose Real is another format on most
// processors), so the locale's decimal point never matters either.
#include <string>

#include "support/Real.h"

// Reads "digits.digits" with an optional "e", "-" and digits, correctly
// rounded (to nearest, ties to even). False when the text is not that;
// OutOfRange when the value overflows, or is below the normal range and not
// exact there (Value is then unchanged).
bool ReadDecimal(const std::string& Text, Real& Value, bool& OutOfRange);
// As printf's "%.<Precision>Lg": at most Precision significant digits
// (rounded to nearest, ties to even), trailing zeros dropped, an exponent
// only for very large or small values; "inf", "-inf", "nan" or "-nan".
std::string FormatGeneral(Real Value, int Precision);
// The layout of FormatGeneral for Digits (exactly Precision of them, the
// first nonzero unless all are zeros) whose first has the decimal exponent
// Exponent.
std::string LayOutGeneral(bool Negative, const std::string& Digits, long Exponent, int Precision);
