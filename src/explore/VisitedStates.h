#pragma once
// The states a search has seen, as 64-bit fingerprints each with its state
// number, shared by the threads of the search: 256 tables, each behind its
// own lock, chosen by the fingerprint's top bits.
//
// A table keeps its keys in order (linear probing where each key sits at or
// after its home slot, the home slots rising with the key), so that a
// lookup stops at the first larger key and a table can be kept nine tenths
// full. It grows by an eighth, not by doubling, so that it is never less
// than four fifths full: 12 bytes a slot, at most 15 a state.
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
  // All the memory the set holds: its slots and its tables' own records.
  uint64_t Bytes() const { return Held.load(std::memory_order_relaxed) + Fixed; }

private:
  static constexpr int ShardBits = 8;
  struct alignas(64) Shard {
    std::mutex Lock;
    std::vector<uint64_t> Keys; // 0: free
    std::vector<uint32_t> Ids;
    size_t Homes = 0; // slots a key's home can be; the rest take the overflow
    size_t Used = 0;
  };
  void Grow(Shard& Table);
  // The slot of Key at or after its home; Table.Keys.size() when the
  // slots run out before it.
  static size_t Seek(const Shard& Table, uint64_t Key);

  std::vector<Shard> Shards;
  uint64_t Fixed = 0;
  std::atomic<uint64_t> Next{0};
  std::atomic<uint64_t> Held{0};
};
