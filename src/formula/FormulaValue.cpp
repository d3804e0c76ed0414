/*
 * Reads the literals of a formula and holds the result as a number or a range, with a flag telling
 * which of the two counts. ParseLiteral first sorts text by its characters alone; number text then
 * goes through the stricter ReadCommaNumber, bracketed text to the range parser. Text of neither
 * kind gives false, while number text that cannot be read raises EConvertError. AsNumber later
 * turns either kind into one number.
 */
#include "formula/FormulaValue.h"

#include <cmath>
#include <limits>

#include "support/DecimalText.h"

namespace {
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

bool IsRangeLiteralChar(char c) {
  return IsDigit(c) || c == '[' || c == ']' || c == '-' || c == ';' || c == 'h';
}

[[noreturn]] void FailReading(const std::string& text) {
  throw EConvertError("'" + text + "' is not a valid floating point value");
}
} // namespace

// Checks characters, not their order: "1,2,3" and "E" pass here and fail only in ReadCommaNumber.
bool IsNumberText(const std::string& Text) {
  for (const char c : Text) {
    if (!IsDigit(c) && c != ',' && c != 'E') {
      return false;
    }
  }
  return true;
}

Real ReadCommaNumber(const std::string& Text) {
  // Mantissa: digits, at most one comma, digits (either side may be empty).
  size_t i = 0;
  std::string integer, fraction;
  while (i < Text.size() && IsDigit(Text[i])) {
    integer += Text[i++];
  }
  bool hasComma = false;
  if (i < Text.size() && Text[i] == ',') {
    hasComma = true;
    ++i;
    while (i < Text.size() && IsDigit(Text[i])) {
      fraction += Text[i++];
    }
  }
  // A lone "," gets past this and reads as 0, while "E5" has no mantissa and fails.
  if (integer.empty() && !hasComma) {
    FailReading(Text);
  }
  std::string exponent;
  if (i < Text.size() && Text[i] == 'E') {
    ++i;
    while (i < Text.size() && IsDigit(Text[i])) {
      exponent += Text[i++];
    }
    if (exponent.empty()) {
      FailReading(Text);
    }
  }
  // Leftover text means a repeated part: "1,2,3" stops at its second comma.
  if (i != Text.size()) {
    FailReading(Text);
  }
  // Only zeros that carry no value go: "007,50" becomes "7.5", and ",5" becomes "0.5". A zero
  // mantissa returns before its exponent is looked at.
  const size_t firstNonZero = integer.find_first_not_of('0');
  integer = firstNonZero == std::string::npos ? "" : integer.substr(firstNonZero);
  const size_t lastNonZero = fraction.find_last_not_of('0');
  fraction = lastNonZero == std::string::npos ? "" : fraction.substr(0, lastNonZero + 1);
  if (integer.empty() && fraction.empty()) {
    return 0;
  }
  std::string normal =
      (integer.empty() ? "0" : integer) + "." + (fraction.empty() ? "0" : fraction);
  if (!exponent.empty()) {
    const size_t e = exponent.find_first_not_of('0');
    // Anything beyond five digits is far past the 80-bit limits either way.
    normal += "e" + (e == std::string::npos ? "0" : exponent.substr(e, 6));
  }
  Real value = 0;
  bool outOfRange = false;
  const bool read = ReadDecimal(normal, value, outOfRange);
  // No minus sign can get this far, so an exponent only enlarges; a bare fraction can only be too
  // small and gives 0. The infinity returned otherwise is refused by ParseLiteral.
  if (read && outOfRange) {
    // Decide by the magnitude of the leading digit: far above 1 overflows.
    const bool large = !integer.empty() || !exponent.empty();
    return large ? RealFromBits(0x7FFF, Extended::IntegerBit) : Real(0);
  }
  if (!read) {
    FailReading(Text);
  }
  return value;
}

FormulaValue::FormulaValue() {
  Clear();
}

void FormulaValue::Clear() {
  Number = 0;
  RangeValue.Clear();
  IsNumber = true;
}

void FormulaValue::Assign(const FormulaValue& Other) {
  RangeValue.Assign(Other.RangeValue);
  Number = Other.Number;
  IsNumber = Other.IsNumber;
}

bool FormulaValue::ParseLiteral(const std::string& Text) {
  if (IsNumberText(Text)) {
    const Real value = Text.empty() ? Real(0) : ReadCommaNumber(Text);
    // Raised before any member is assigned, so a failed read leaves the old value in place.
    if (!IsFinite(value)) {
      FailReading(Text);
    }
    IsNumber = true;
    RangeValue.Clear();
    Number = value;
    return true;
  }
  if (Text.size() >= 2 && Text.front() == '[' && Text.back() == ']') {
    for (const char c : Text) {
      if (!IsRangeLiteralChar(c)) {
        return false;
      }
    }
    IsNumber = false;
    RangeValue.ParseText(Text);
    Number = 0;
    return true;
  }
  return false;
}

// A range is drawn from anew on each call, so two calls may differ.
Real FormulaValue::AsNumber(RandomGenerator& Random) {
  return IsNumber ? Number : RangeValue.RandomValue(Random);
}

Real FormulaValue::AsNumber() {
  return IsNumber ? Number : RangeValue.RandomValue();
}
