#pragma once
// The states a search has seen, as 64-bit fingerprints each with its state
// number, shared by the threads of the search: 256 open-addressing tables,
// each behind its own lock, chosen by the fingerprint's top bits.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

class VisitedStates {
public:
  VisitedStates();

  struct Found {
    uint32_t Id;
    bool Added;
  };
  // The number of the state with Fingerprint (never 0), a new one (the next
  // of the count) when it was not seen before.
  Found Insert(uint64_t Fingerprint);
  uint64_t Count() const { return Next.load(std::memory_order_relaxed); }
  uint64_t Bytes() const { return Held.load(std::memory_order_relaxed); }

private:
  static constexpr int ShardBits = 8;
  struct alignas(64) Shard {
    std::mutex Lock;
    std::vector<uint64_t> Keys; // 0: free
    std::vector<uint32_t> Ids;
    size_t Used = 0;
  };
  static void Grow(Shard& Table);

  std::vector<Shard> Shards;
  std::atomic<uint64_t> Next{0};
  std::atomic<uint64_t> Held{0};
};
