#pragma once
// The options of a search over a quest's states, as `explore` and
// `map --explore` both take them.
#include <cstdint>
#include <string>

#include <CLI/CLI.hpp>

#include "explore/Explore.h"

// "4G", "512M", "64K" or bytes.
bool ParseBytes(const std::string& Text, uint64_t& Bytes);

// --name, --max-outcomes, --max-states, --max-memory and --jobs into
// Options. Without --max-memory the bound is half the machine's memory, so
// that a search nobody bounded stops and reports before the system has to
// end it (no bound when the system does not tell its memory).
void AddSearchOptions(CLI::App& Command, ExploreOptions& Options);
