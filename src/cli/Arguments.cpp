#include "cli/Arguments.h"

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

CLI::Option* AddSeedOption(CLI::App& Command, std::function<void(uint64_t)> Take,
                           const std::string& Description) {
  const CLI::Validator wholeNumber(
      [](std::string& Text) -> std::string {
        uint64_t seed = 0;
        return ParseSeed(Text, seed)
                   ? std::string()
                   : "a whole number from -2^63 to 2^64-1 is needed, not '" + Text + "'";
      },
      "");
  return Command
      .add_option_function<std::string>(
          "--seed",
          [Take](const std::string& Text) {
            uint64_t seed = 0;
            ParseSeed(Text, seed);
            Take(seed);
          },
          Description)
      ->type_name("N")
      ->check(wholeNumber);
}
