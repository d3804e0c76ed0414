/*
 * Pins the random generator to known sequences for two seeds, checks that a draw over an empty or
 * negative range returns 0 yet still moves the state, and that seeding on one thread leaves
 * another thread's generator alone.
 */
#include <gtest/gtest.h>

#include <thread>

#include "formula/SharedRandom.h"

TEST(SharedRandom, KnownSequences) {
  struct Case {
    uint64_t seed;
    int64_t expected[4];
  };
  const Case cases[] = {{0, {0, 0, 8, 2}}, {12345, {3, 2, 0, 5}}};
  for (const Case& c : cases) {
    RandomGenerator generator;
    generator.Seed(c.seed);
    for (int64_t value : c.expected) {
      EXPECT_EQ(generator.Random(10), value) << "seed " << c.seed;
    }
  }
}

TEST(SharedRandom, EveryCallAdvancesOnceEvenForEmptyRanges) {
  RandomGenerator a, b;
  a.Seed(7);
  b.Seed(7);
  EXPECT_EQ(a.Random(0), 0);
  EXPECT_EQ(a.Random(-5), 0);
  b.Random(3);
  b.Random(3);
  EXPECT_EQ(a.GetState(), b.GetState());
}

TEST(SharedRandom, ThreadsHaveTheirOwnGenerator) {
  CurrentRandom().Seed(1);
  // Joined before the check, so the foreign seeding has surely happened when this thread draws.
  std::thread([] { CurrentRandom().Seed(99); }).join();
  RandomGenerator expected;
  expected.Seed(1);
  EXPECT_EQ(CurrentRandom().Random(1000), expected.Random(1000));
}
