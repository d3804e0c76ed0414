#pragma once
// Arguments the subcommands read alike.
#include <cstdint>
#include <optional>
#include <string>

// An argument a command has not taken as one of its own options: a plain one
// names the quest file (one at most), one starting "--" is an unknown option.
// Returns the problem to report, or nullopt when the argument named the quest.
std::optional<std::string> TakeQuestArgument(const std::string& Arg,
                                             std::optional<std::string>& Quest);

// The seed of the shared generator: a whole number; a negative one counts
// modulo 2^64, as the generator only keeps its low bits anyway.
bool ParseSeed(const std::string& Text, uint64_t& Seed);
