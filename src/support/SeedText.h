#pragma once
// The seeds every front end takes, as text.
#include <cstdint>
#include <string>

// A seed: a whole number from -2^63 to 2^64 - 1 in decimal digits, a minus
// sign before a negative one; a negative one counts modulo 2^64, as the
// generator only keeps its low bits anyway.
bool ParseSeed(const std::string& Text, uint64_t& Seed);
