#pragma once
// Decimal text of 80-bit numbers, exact in both directions and the same on
// every system and standard library. Not all libraries convert long double
// with std::from_chars or std::to_chars with a precision; the C library's
// conversions do, and are used here so that the locale's decimal point
// never matters: the text always uses '.'.
#include <string>

// Reads "digits.digits" with an optional "e", "-" and digits, correctly
// rounded. False when the text is not that; OutOfRange when it is beyond
// the 80-bit range or too small for it (Value is then unchanged).
bool ReadDecimal(const std::string& Text, long double& Value, bool& OutOfRange);
// As printf's "%.<Precision>Lg": at most Precision significant digits,
// trailing zeros dropped, an exponent only for very large or small values.
std::string FormatGeneral(long double Value, int Precision);
