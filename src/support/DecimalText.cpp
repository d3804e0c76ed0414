#include "support/DecimalText.h"

#include <cstdlib>

#include "support/BigWhole.h"

namespace {
using Wide = unsigned __int128;

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Decimal exponents beyond these put any value past the largest extended
// number (about 1.19e4932) or below half the smallest (about 3.6e-4951).
constexpr long LargestDecimalExponent = 4932;
constexpr long SmallestDecimalExponent = -4952;
// A midpoint between two extended numbers has fewer significant digits than
// this, so digits beyond it only tell whether the rest is zero.
constexpr size_t SignificantDigits = 12000;

// Digits x 10^Exponent with Digits free of leading zeros and not empty:
// the quotient of its two whole parts with 67 or 68 bits, the binary
// exponent of the quotient's lowest bit, and whether a remainder is left.
struct Quotient {
  Wide Bits = 0;
  int32_t Exponent = 0;
  bool Sticky = false;
};

Quotient DivideToBits(const std::string& digits, long exponent) {
  // 10^k = 5^k x 2^k: the twos go into the binary exponent.
  BigWhole numerator = BigWhole::FromDecimal(digits);
  BigWhole denominator(1);
  if (exponent >= 0) {
    numerator.MultiplyByPowerOfFive(static_cast<int>(exponent));
  } else {
    denominator.MultiplyByPowerOfFive(static_cast<int>(-exponent));
  }
  const int shift = 67 + denominator.BitLength() - numerator.BitLength();
  if (shift >= 0) {
    numerator.ShiftLeft(shift);
  } else {
    denominator.ShiftLeft(-shift);
  }
  // The quotient is below 2^68: long division, one bit at a time.
  Quotient result;
  denominator.ShiftLeft(68);
  for (int bit = 68; bit >= 0; --bit) {
    if (Compare(numerator, denominator) >= 0) {
      numerator.Subtract(denominator);
      result.Bits |= Wide(1) << bit;
    }
    denominator.ShiftRightOne();
  }
  result.Exponent = static_cast<int32_t>(exponent - shift);
  result.Sticky = !numerator.IsZero();
  return result;
}

// The common case, digits that fit 64 bits with a small exponent, with one
// correctly rounded division: Digits / 5^k is rounded once, and the 2^-k
// that is left scales it exactly.
bool ReadShort(const std::string& digits, long exponent, Real& value) {
  if (digits.size() > 19 || exponent < -27 || exponent > 0) {
    return false;
  }
  uint64_t whole = 0;
  for (const char c : digits) {
    whole = whole * 10 + static_cast<uint64_t>(c - '0');
  }
  uint64_t fives = 1;
  for (long k = exponent; k < 0; ++k) {
    fives *= 5;
  }
  const Extended quotient = Extended(whole) / Extended(fives);
  const Extended scale =
      Extended::FromBits(static_cast<uint16_t>(16383 + exponent), Extended::IntegerBit);
  value = FromExtended(quotient * scale);
  return true;
}

// Whether a value rounded to 64 bits as if the exponent had no lower bound
// would still be below the normal range: tininess after rounding, as the
// x86 decides it. Called only for results at the bottom of the range, so
// rounding the same bits far higher up stands for the unbounded exponent.
bool TinyAfterRounding(const Quotient& q) {
  constexpr int32_t Lift = 16384;
  const Extended lifted = Extended::Round(false, q.Bits, q.Exponent + Lift, q.Sticky);
  return lifted.Exponent() - Lift < Extended::LowestExponent;
}

// The exact decimal digits of a finite nonzero value, and the decimal
// exponent of the first one.
std::string ExactDigits(Extended x, long& decimalExponent) {
  const int32_t exponent = x.Exponent();
  std::string digits;
  if (exponent < 0 && exponent > -64 && (x.Significand() & ((uint64_t(1) << -exponent) - 1)) == 0) {
    // A whole number below 2^64, the usual case.
    digits = std::to_string(x.Significand() >> -exponent);
    decimalExponent = static_cast<long>(digits.size()) - 1;
    return digits;
  }
  BigWhole whole(x.Significand());
  if (exponent >= 0) {
    whole.ShiftLeft(exponent);
    digits = whole.ToDecimal();
    decimalExponent = static_cast<long>(digits.size()) - 1;
  } else {
    // m x 2^-k = m x 5^k x 10^-k.
    whole.MultiplyByPowerOfFive(-exponent);
    digits = whole.ToDecimal();
    decimalExponent = static_cast<long>(digits.size()) - 1 + exponent;
  }
  return digits;
}

// Digits cut to Precision, rounded to nearest with ties to even; a carry out
// of the first digit moves the exponent.
std::string RoundDigits(std::string digits, size_t precision, long& decimalExponent) {
  if (digits.size() <= precision) {
    digits.append(precision - digits.size(), '0');
    return digits;
  }
  const char next = digits[precision];
  const bool beyondHalf = digits.find_first_not_of('0', precision + 1) != std::string::npos;
  const bool odd = ((digits[precision - 1] - '0') & 1) != 0;
  const bool up = next > '5' || (next == '5' && (beyondHalf || odd));
  digits.resize(precision);
  if (up) {
    size_t i = precision;
    while (i > 0 && digits[i - 1] == '9') {
      digits[--i] = '0';
    }
    if (i == 0) {
      digits.insert(digits.begin(), '1');
      digits.pop_back();
      ++decimalExponent;
    } else {
      ++digits[i - 1];
    }
  }
  return digits;
}
} // namespace

bool ReadDecimal(const std::string& Text, Real& Value, bool& OutOfRange) {
  OutOfRange = false;
  // Only the plain form: no sign, space, hexadecimal, infinity or NaN.
  size_t i = 0;
  const auto digits = [&] {
    const size_t start = i;
    while (i < Text.size() && IsDigit(Text[i])) {
      ++i;
    }
    return Text.substr(start, i - start);
  };
  std::string mantissa = digits();
  if (mantissa.empty()) {
    return false;
  }
  long exponent = 0;
  if (i < Text.size() && Text[i] == '.') {
    ++i;
    const std::string fraction = digits();
    if (fraction.empty()) {
      return false;
    }
    mantissa += fraction;
    exponent = -static_cast<long>(fraction.size());
  }
  if (i < Text.size() && (Text[i] == 'e' || Text[i] == 'E')) {
    ++i;
    const bool negative = i < Text.size() && Text[i] == '-';
    i += negative ? 1 : 0;
    const std::string written = digits();
    if (written.empty()) {
      return false;
    }
    // Far beyond the 80-bit range either way; the bound keeps the sum safe.
    const long magnitude =
        written.size() > 7 ? 10000000 : std::strtol(written.c_str(), nullptr, 10);
    exponent += negative ? -magnitude : magnitude;
  }
  if (i != Text.size()) {
    return false;
  }

  const size_t first = mantissa.find_first_not_of('0');
  if (first == std::string::npos) {
    Value = 0;
    return true;
  }
  const size_t last = mantissa.find_last_not_of('0');
  exponent += static_cast<long>(mantissa.size() - 1 - last);
  mantissa = mantissa.substr(first, last + 1 - first);
  const long leading = exponent + static_cast<long>(mantissa.size()) - 1;
  if (leading > LargestDecimalExponent || leading < SmallestDecimalExponent) {
    OutOfRange = true;
    return true;
  }
  if (ReadShort(mantissa, exponent, Value)) {
    return true;
  }
  if (mantissa.size() > SignificantDigits) {
    // The digits cut off are not all zeros (trailing zeros are gone): one
    // more digit 1 stands for them.
    exponent += static_cast<long>(mantissa.size() - SignificantDigits) - 1;
    mantissa.resize(SignificantDigits);
    mantissa += '1';
  }

  const Quotient q = DivideToBits(mantissa, exponent);
  bool inexact = false;
  const Extended value = Extended::Round(false, q.Bits, q.Exponent, q.Sticky, &inexact);
  const bool bottom = (value.SignAndExponent() & 0x7FFF) <= 1; // subnormal, zero or just above
  if (IsInfinite(value) || (inexact && bottom && TinyAfterRounding(q))) {
    OutOfRange = true;
    return true;
  }
  Value = FromExtended(value);
  return true;
}

std::string FormatGeneral(Real Value, int Precision) {
  if (Precision < 1) {
    Precision = 1;
  }
  const Extended x = ToExtended(Value);
  const std::string sign = x.IsNegative() ? "-" : "";
  if (IsNaN(x)) {
    return sign + "nan";
  }
  if (IsInfinite(x)) {
    return sign + "inf";
  }
  long exponent = 0;
  const std::string digits =
      IsZero(x) ? std::string(static_cast<size_t>(Precision), '0')
                : RoundDigits(ExactDigits(x, exponent), static_cast<size_t>(Precision), exponent);
  return LayOutGeneral(x.IsNegative(), digits, exponent, Precision);
}

std::string LayOutGeneral(bool Negative, const std::string& Digits, long Exponent, int Precision) {
  const auto withoutTrailingZeros = [](std::string text) {
    const size_t last = text.find_last_not_of('0');
    return last == std::string::npos ? std::string() : text.substr(0, last + 1);
  };
  std::string text = Negative ? "-" : "";
  if (Exponent < -4 || Exponent >= Precision) {
    const std::string fraction = withoutTrailingZeros(Digits.substr(1));
    text += Digits.substr(0, 1) + (fraction.empty() ? "" : "." + fraction);
    const long magnitude = Exponent < 0 ? -Exponent : Exponent;
    text += std::string("e") + (Exponent < 0 ? "-" : "+") + (magnitude < 10 ? "0" : "") +
            std::to_string(magnitude);
  } else if (Exponent < 0) {
    text +=
        "0." + std::string(static_cast<size_t>(-Exponent - 1), '0') + withoutTrailingZeros(Digits);
  } else {
    const size_t integerDigits = static_cast<size_t>(Exponent) + 1;
    const std::string fraction = withoutTrailingZeros(Digits.substr(integerDigits));
    text += Digits.substr(0, integerDigits) + (fraction.empty() ? "" : "." + fraction);
  }
  return text;
}
