#include "cli/Arguments.h"

#include <exception>

std::optional<std::string> TakeQuestArgument(const std::string& Arg,
                                             std::optional<std::string>& Quest) {
  if (Arg.size() > 1 && Arg[0] == '-' && Arg[1] == '-') {
    return "unknown option '" + Arg + "'";
  }
  if (Quest) {
    return "more than one quest file";
  }
  Quest = Arg;
  return std::nullopt;
}

bool ParseSeed(const std::string& Text, uint64_t& Seed) {
  if (Text.empty()) {
    return false;
  }
  size_t used = 0;
  try {
    if (Text[0] == '-') {
      const long long value = std::stoll(Text, &used);
      Seed = static_cast<uint64_t>(value);
    } else {
      Seed = std::stoull(Text, &used);
    }
  } catch (const std::exception&) {
    return false;
  }
  return used == Text.size();
}
