#pragma once
// Arguments the subcommands read alike.
#include <cstdint>
#include <functional>
#include <string>

#include <CLI/CLI.hpp>

#include "support/SeedText.h"

// The option "--seed N": a seed ParseSeed reads is handed to Take; any other
// is refused with the other command-line errors, before a quest is read.
CLI::Option* AddSeedOption(CLI::App& Command, std::function<void(uint64_t)> Take,
                           const std::string& Description);

// A whole number Low .. High in decimal digits (no sign, no blanks).
bool ParseCount(const std::string& Text, int64_t Low, int64_t High, int64_t& Value);
// An option of whole numbers Low .. High, handed to Take once read; any
// other is refused with the other command-line errors.
CLI::Option* AddCount(CLI::App& Command, const std::string& Name, int64_t Low, int64_t High,
                      std::function<void(int64_t)> Take, const std::string& Description);
