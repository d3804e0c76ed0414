#include "support/SeedText.h"

#include <charconv>
#include <system_error>

bool ParseSeed(const std::string& Text, uint64_t& Seed) {
  // Digits with an optional minus sign, nothing else: no blanks, no plus,
  // no other base.
  const char* begin = Text.data();
  const char* end = Text.data() + Text.size();
  if (!Text.empty() && Text[0] == '-') {
    int64_t value = 0;
    const auto [stop, error] = std::from_chars(begin, end, value);
    Seed = static_cast<uint64_t>(value);
    return error == std::errc() && stop == end;
  }
  const auto [stop, error] = std::from_chars(begin, end, Seed);
  return error == std::errc() && stop == end && begin != end;
}
