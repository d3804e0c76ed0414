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
