#include "support/DecimalText.h"

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The C library's decimal point for the current locale (a desktop start
// may have set one with a comma).
std::string DecimalPoint() {
  const std::lconv* conventions = std::localeconv();
  return conventions != nullptr && conventions->decimal_point != nullptr &&
                 conventions->decimal_point[0] != '\0'
             ? std::string(conventions->decimal_point)
             : std::string(".");
}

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
    return i > start;
  };
  if (!digits()) {
    return false;
  }
  std::string local = Text.substr(0, i);
  if (i < Text.size() && Text[i] == '.') {
    ++i;
    const size_t start = i;
    if (!digits()) {
      return false;
    }
    local += DecimalPoint() + Text.substr(start, i - start);
  }
  if (i < Text.size() && (Text[i] == 'e' || Text[i] == 'E')) {
    const size_t start = i++;
    if (i < Text.size() && Text[i] == '-') {
      ++i;
    }
    if (!digits()) {
      return false;
    }
    local += Text.substr(start, i - start);
  }
  if (i != Text.size()) {
    return false;
  }
  errno = 0;
  char* end = nullptr;
  const long double value = std::strtold(local.c_str(), &end);
  if (end != local.c_str() + local.size()) {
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
  char buffer[128];
  const int length = std::snprintf(buffer, sizeof buffer, "%.*Lg", Precision, Value);
  if (length <= 0 || static_cast<size_t>(length) >= sizeof buffer) {
    return std::string();
  }
  std::string text(buffer, static_cast<size_t>(length));
  const std::string point = DecimalPoint();
  if (point != ".") {
    const size_t at = text.find(point);
    if (at != std::string::npos) {
      text.replace(at, point.size(), ".");
    }
  }
  return text;
}
