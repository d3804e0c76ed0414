/*
 * Keeps one generator per thread, which starts at state 0.
 */
#include "formula/SharedRandom.h"

RandomGenerator& CurrentRandom() {
  thread_local RandomGenerator generator;
  return generator;
}
