/*
 * Takes half the physical memory; an unknown 0 stays 0.
 */
#include "cli/SearchLimits.h"

#include "support/system/System.h"

uint64_t DefaultSearchMemory() {
  return System::PhysicalMemory() / 2;
}
