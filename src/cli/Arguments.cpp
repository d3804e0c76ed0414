#include "cli/Arguments.h"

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
