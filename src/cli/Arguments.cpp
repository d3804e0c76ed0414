/*
 * Reads a seed from text and defines the --seed option around that reading. The option's check and
 * its callback both use ParseSeed, so they accept the same texts.
 */
#include "cli/Arguments.h"

#include <exception>

bool ParseSeed(const std::string& Text, uint64_t& Seed) {
  if (Text.empty()) {
    return false;
  }
  size_t used = 0;
  try {
    // A negative seed is read as signed and then wrapped, so "-1" becomes 2^64-1.
    if (Text[0] == '-') {
      const long long value = std::stoll(Text, &used);
      Seed = static_cast<uint64_t>(value);
    } else {
      Seed = std::stoull(Text, &used);
    }
  } catch (const std::exception&) {
    return false;
  }
  // The number must fill the whole text: "12x" uses two of three characters and is refused.
  return used == Text.size();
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
            // The check below has already refused unreadable text, so the result needs no test.
            ParseSeed(Text, seed);
            Take(seed);
          },
          Description)
      ->type_name("N")
      ->check(wholeNumber);
}
