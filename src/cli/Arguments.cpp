/*
 * Adds options to a CLI11 command whose text goes through one parser twice. The check refuses text
 * the parser cannot read, then the callback parses the same text again and hands the number to
 * Take. CLI11 runs the checks before the callback, which is why the callbacks can ignore the
 * parser's result.
 */
#include "cli/Arguments.h"

#include <charconv>
#include <string>
#include <system_error>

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

bool ParseCount(const std::string& Text, int64_t Low, int64_t High, int64_t& Value) {
  // Eighteen digits stay below 10^18, so stoll can neither overflow nor throw. "007" is read as 7,
  // while "-1" and "+1" are refused here.
  if (Text.empty() || Text.find_first_not_of("0123456789") != std::string::npos ||
      Text.size() > 18) {
    return false;
  }
  // Value is set even when the range then refuses it: "50" with 1 to 10 stores 50 and returns
  // false.
  Value = std::stoll(Text);
  return Value >= Low && Value <= High;
}

CLI::Option* AddCount(CLI::App& Command, const std::string& Name, int64_t Low, int64_t High,
                      std::function<void(int64_t)> Take, const std::string& Description) {
  const CLI::Validator inRange(
      [Low, High](std::string& text) -> std::string {
        int64_t value = 0;
        return ParseCount(text, Low, High, value)
                   ? std::string()
                   : "a whole number " + std::to_string(Low) + " to " + std::to_string(High) +
                         " is needed, not '" + text + "'";
      },
      "");
  return Command
      .add_option_function<std::string>(
          Name,
          [Low, High, Take](const std::string& text) {
            int64_t value = 0;
            ParseCount(text, Low, High, value);
            Take(value);
          },
          Description)
      ->type_name("N")
      ->check(inRange);
}
