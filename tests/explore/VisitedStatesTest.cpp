// The visited set of the search: every fingerprint keeps the number it was
// given first, through the tables' growth, from several threads at once.
#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

#include "explore/VisitedStates.h"

namespace {

uint64_t Scrambled(uint64_t N) {
  N = (N ^ (N >> 31)) * 0x9E3779B97F4A7C15ull;
  return (N ^ (N >> 29)) | 1;
}

TEST(VisitedStates, KeepsEveryNumberThroughGrowth) {
  // Spread keys, keys packed into one table's homes (they overflow past
  // its last home), and the largest keys of a table.
  const std::vector<std::vector<uint64_t>> cases{
      [] {
        std::vector<uint64_t> keys;
        for (uint64_t n = 1; n <= 200'000; ++n) {
          keys.push_back(Scrambled(n));
        }
        return keys;
      }(),
      [] {
        std::vector<uint64_t> keys;
        for (uint64_t n = 1; n <= 5'000; ++n) {
          keys.push_back((uint64_t{0x42} << 56) | (n * 7));
        }
        return keys;
      }(),
      [] {
        std::vector<uint64_t> keys;
        for (uint64_t n = 0; n < 5'000; ++n) {
          keys.push_back(~uint64_t{0} - n);
        }
        return keys;
      }(),
  };
  for (size_t c = 0; c < cases.size(); ++c) {
    VisitedStates visited;
    std::vector<uint32_t> ids;
    for (const uint64_t key : cases[c]) {
      const VisitedStates::Found found = visited.Insert(key);
      ASSERT_TRUE(found.Added) << c;
      ASSERT_EQ(found.Id, ids.size()) << c;
      ids.push_back(found.Id);
    }
    for (size_t i = cases[c].size(); i-- > 0;) {
      const VisitedStates::Found again = visited.Insert(cases[c][i]);
      ASSERT_FALSE(again.Added) << c;
      ASSERT_EQ(again.Id, ids[i]) << c;
    }
    EXPECT_EQ(visited.Count(), cases[c].size()) << c;
  }
}

TEST(VisitedStates, ThreadsShareOneNumberPerKey) {
  // Four threads insert the same keys: each key is added once, and every
  // thread is told the same number for it.
  constexpr uint64_t Keys = 50'000;
  VisitedStates visited;
  std::vector<std::vector<uint32_t>> seen(4, std::vector<uint32_t>(Keys));
  std::vector<std::vector<uint8_t>> added(4, std::vector<uint8_t>(Keys));
  std::vector<std::thread> threads;
  for (size_t t = 0; t < seen.size(); ++t) {
    threads.emplace_back([&, t] {
      for (uint64_t n = 0; n < Keys; ++n) {
        const uint64_t k = t % 2 == 0 ? n : Keys - 1 - n;
        const VisitedStates::Found found = visited.Insert(Scrambled(k + 1));
        seen[t][k] = found.Id;
        added[t][k] = found.Added;
      }
    });
  }
  for (std::thread& thread : threads) {
    thread.join();
  }
  EXPECT_EQ(visited.Count(), Keys);
  std::vector<uint8_t> numbered(Keys, 0);
  for (uint64_t k = 0; k < Keys; ++k) {
    int adds = 0;
    for (size_t t = 0; t < seen.size(); ++t) {
      EXPECT_EQ(seen[t][k], seen[0][k]);
      adds += added[t][k];
    }
    EXPECT_EQ(adds, 1);
    ASSERT_LT(seen[0][k], Keys);
    EXPECT_FALSE(numbered[seen[0][k]]) << "two keys share number " << seen[0][k];
    numbered[seen[0][k]] = 1;
  }
}

} // namespace
