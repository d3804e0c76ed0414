#include "support/DecimalText.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

} // namespace

bool ReadDecimal(const std::string& Text, long double& Value, bool& OutOfRange) {
  OutOfRange = false;
  // Only the plain form: no sign, space, hexadecimal, infinity or NaN, which
  // the C library would otherwise accept.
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
  // The fraction joins the integer digits and moves the exponent, so the
  // C library never sees a decimal point, whose spelling follows the locale.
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
  const std::string plain = mantissa + "e" + std::to_string(exponent);
  errno = 0;
  char* end = nullptr;
  const long double value = std::strtold(plain.c_str(), &end);
  if (end != plain.c_str() + plain.size()) {
    return false;
  }
  if (errno == ERANGE) {
    OutOfRange = true;
    return true;
  }
  Value = value;
  return true;
}

std::string FormatGeneral(long double Value, int Precision) {
  if (Precision < 1) {
    Precision = 1;
  }
  // "%e" rounds to the significant digits "%g" shows; which notation and
  // how many of the digits are shown is decided here, so that the locale's
  // decimal point never reaches the text.
  char buffer[128];
  const int length = std::snprintf(buffer, sizeof buffer, "%.*Le", Precision - 1, Value);
  if (length <= 0 || static_cast<size_t>(length) >= sizeof buffer) {
    return std::string();
  }
  const std::string written(buffer, static_cast<size_t>(length));
  const bool negative = written[0] == '-';
  std::string digits;
  size_t i = negative ? 1 : 0;
  if (i >= written.size() || !IsDigit(written[i])) {
    return written; // infinity or NaN
  }
  for (; i < written.size() && written[i] != 'e'; ++i) {
    if (IsDigit(written[i])) {
      digits += written[i];
    }
  }
  if (i >= written.size()) {
    return written;
  }
  const long exponent = std::strtol(written.c_str() + i + 1, nullptr, 10);
  const auto withoutTrailingZeros = [](std::string text) {
    const size_t last = text.find_last_not_of('0');
    return last == std::string::npos ? std::string() : text.substr(0, last + 1);
  };
  std::string text = negative ? "-" : "";
  if (exponent < -4 || exponent >= Precision) {
    const std::string fraction = withoutTrailingZeros(digits.substr(1));
    text += digits.substr(0, 1) + (fraction.empty() ? "" : "." + fraction);
    const long magnitude = exponent < 0 ? -exponent : exponent;
    text += std::string("e") + (exponent < 0 ? "-" : "+") + (magnitude < 10 ? "0" : "") +
            std::to_string(magnitude);
  } else if (exponent < 0) {
    text +=
        "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + withoutTrailingZeros(digits);
  } else {
    const size_t integerDigits = static_cast<size_t>(exponent) + 1;
    const std::string fraction = withoutTrailingZeros(digits.substr(integerDigits));
    text += digits.substr(0, integerDigits) + (fraction.empty() ? "" : "." + fraction);
  }
  return text;
}
