#include "explore/VisitedStates.h"

namespace {
constexpr size_t FirstSlots = 1024;
constexpr size_t SlotBytes = sizeof(uint64_t) + sizeof(uint32_t);
} // namespace

VisitedStates::VisitedStates() : Shards(size_t{1} << ShardBits) {
  for (Shard& shard : Shards) {
    shard.Keys.assign(FirstSlots, 0);
    shard.Ids.assign(FirstSlots, 0);
  }
  Held = Shards.size() * FirstSlots * SlotBytes;
}

void VisitedStates::Grow(Shard& Table) {
  std::vector<uint64_t> keys(Table.Keys.size() * 2, 0);
  std::vector<uint32_t> ids(keys.size(), 0);
  const size_t mask = keys.size() - 1;
  for (size_t i = 0; i < Table.Keys.size(); ++i) {
    if (const uint64_t key = Table.Keys[i]) {
      size_t at = key & mask;
      while (keys[at] != 0) {
        at = (at + 1) & mask;
      }
      keys[at] = key;
      ids[at] = Table.Ids[i];
    }
  }
  Table.Keys.swap(keys);
  Table.Ids.swap(ids);
}

VisitedStates::Found VisitedStates::Insert(uint64_t Fingerprint) {
  Shard& shard = Shards[Fingerprint >> (64 - ShardBits)];
  std::lock_guard<std::mutex> lock(shard.Lock);
  // Within a shard the low bits place the key; the top bits chose the shard.
  size_t mask = shard.Keys.size() - 1;
  size_t at = Fingerprint & mask;
  while (shard.Keys[at] != 0) {
    if (shard.Keys[at] == Fingerprint) {
      return {shard.Ids[at], false};
    }
    at = (at + 1) & mask;
  }
  // Kept at most seven eighths full, so that probes stay short.
  if ((shard.Used + 1) * 8 > shard.Keys.size() * 7) {
    Held.fetch_add(shard.Keys.size() * SlotBytes, std::memory_order_relaxed);
    Grow(shard);
    mask = shard.Keys.size() - 1;
    at = Fingerprint & mask;
    while (shard.Keys[at] != 0) {
      at = (at + 1) & mask;
    }
  }
  const uint32_t id = static_cast<uint32_t>(Next.fetch_add(1, std::memory_order_relaxed));
  shard.Keys[at] = Fingerprint;
  shard.Ids[at] = id;
  ++shard.Used;
  return {id, true};
}
