/*
 * Reads memory sizes and declares the options that bound a search. AddSearchOptions registers
 * callbacks which write into Options later, while the command line is parsed, so Options must
 * outlive the parse. ParseBytes serves --max-memory twice: the check refuses bad text with a
 * message, then the callback stores the size.
 */
#include "cli/SearchOptions.h"

#include "cli/Arguments.h"
#include "support/system/System.h"

bool ParseBytes(const std::string& Text, uint64_t& Bytes) {
  if (Text.empty()) {
    return false;
  }
  uint64_t unit = 1;
  std::string digits = Text;
  switch (Text.back()) {
  case 'K':
    unit = uint64_t{1} << 10;
    break;
  case 'M':
    unit = uint64_t{1} << 20;
    break;
  case 'G':
    unit = uint64_t{1} << 30;
    break;
  case 'T':
    unit = uint64_t{1} << 40;
    break;
  default:
    break;
  }
  // Only a recognised suffix is cut off. "4G" leaves "4" with a unit of 2^30 and gives 4294967296;
  // "4096" keeps its last digit and a unit of 1.
  if (unit != 1) {
    digits.pop_back();
  }
  int64_t value = 0;
  if (!ParseCount(digits, 1, int64_t{1} << 40, value)) {
    return false;
  }
  Bytes = static_cast<uint64_t>(value) * unit;
  return true;
}

void AddSearchOptions(CLI::App& Command, ExploreOptions& Options) {
  // Set before parsing, so that --max-memory, when given, replaces it.
  Options.MaxMemory = System::PhysicalMemory() / 2;
  Command.add_option("--name", Options.Name, "What the name box answers (cancelled without)");
  AddCount(
      Command, "--max-outcomes", 1, 1000000,
      [&Options](int64_t n) { Options.MaxOutcomes = static_cast<int32_t>(n); },
      "Outcomes of one draw explored at most; beyond, a sample (default: 16)");
  AddCount(
      Command, "--max-states", 1, 4000000000LL,
      [&Options](int64_t n) { Options.MaxStates = static_cast<uint64_t>(n); },
      "Stop after this many states (default: 100000000)");
  Command
      .add_option_function<std::string>(
          "--max-memory",
          [&Options](const std::string& text) { ParseBytes(text, Options.MaxMemory); },
          "Stop once the search holds this much memory: bytes, or with K, M, G "
          "(default: half the memory of this machine)")
      ->type_name("SIZE")
      ->check(CLI::Validator(
          [](std::string& text) -> std::string {
            uint64_t bytes = 0;
            return ParseBytes(text, bytes)
                       ? std::string()
                       : "a size such as 4G or 512M is needed, not '" + text + "'";
          },
          ""));
  AddCount(
      Command, "--jobs", 1, 1024, [&Options](int64_t n) { Options.Jobs = static_cast<int32_t>(n); },
      "Threads (default: all cores)");
}
