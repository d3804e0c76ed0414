#pragma once
// The limits of a search over a quest's states that the command line left
// open.
#include <cstdint>

// Half the machine's memory: a search the player did not bound stops and
// reports before the system has to end it. 0 (no bound) when the system
// does not tell its memory.
uint64_t DefaultSearchMemory();
