#include "explore/VisitedStates.h"

#include <algorithm>

namespace {

constexpr size_t FirstHomes = 16;
constexpr size_t SlotBytes = sizeof(uint64_t) + sizeof(uint32_t);
// Grown once more than this share of the homes hold a key.
constexpr size_t FullTenths = 9;

// Room past the last home for the keys pushed beyond it.
size_t Slack(size_t Homes) {
  return 8 + Homes / 64;
}

// The home slot of Key among Homes: the bits under the shard's, scaled, so
// that the homes rise with the keys.
size_t HomeOf(uint64_t Key, size_t Homes, int ShardBits) {
  const uint64_t rest = Key << ShardBits;
  return static_cast<size_t>((static_cast<unsigned __int128>(rest) * Homes) >> 64);
}

// Keys and Ids grown to Size slots, the new ones free, without the spare
// room of a vector's own growth; the slots added.
size_t Lengthen(std::vector<uint64_t>& Keys, std::vector<uint32_t>& Ids, size_t Size) {
  const size_t added = Size - Keys.size();
  std::vector<uint64_t> keys(Size, 0);
  std::vector<uint32_t> ids(Size, 0);
  std::copy(Keys.begin(), Keys.end(), keys.begin());
  std::copy(Ids.begin(), Ids.end(), ids.begin());
  Keys.swap(keys);
  Ids.swap(ids);
  return added;
}

} // namespace

VisitedStates::VisitedStates() : Shards(size_t{1} << ShardBits) {
  for (Shard& shard : Shards) {
    shard.Homes = FirstHomes;
    shard.Keys.assign(FirstHomes + Slack(FirstHomes), 0);
    shard.Ids.assign(shard.Keys.size(), 0);
    Held += shard.Keys.size() * SlotBytes;
  }
  Fixed = sizeof(*this) + Shards.capacity() * sizeof(Shard);
}

size_t VisitedStates::Seek(const Shard& Table, uint64_t Key) {
  const uint64_t* keys = Table.Keys.data();
  const size_t size = Table.Keys.size();
  size_t at = HomeOf(Key, Table.Homes, ShardBits);
  while (at < size && keys[at] != 0 && keys[at] < Key) {
    ++at;
  }
  return at;
}

void VisitedStates::Grow(Shard& Table) {
  const size_t homes = Table.Homes + std::max<size_t>(Table.Homes / 8, 16);
  std::vector<uint64_t> keys(homes + Slack(homes), 0);
  std::vector<uint32_t> ids(keys.size(), 0);
  // In order, each key at its home or just after the one before.
  size_t next = 0;
  for (size_t i = 0; i < Table.Keys.size(); ++i) {
    if (const uint64_t key = Table.Keys[i]) {
      const size_t at = std::max(HomeOf(key, homes, ShardBits), next);
      if (at >= keys.size()) {
        Lengthen(keys, ids, at + Slack(homes));
      }
      keys[at] = key;
      ids[at] = Table.Ids[i];
      next = at + 1;
    }
  }
  Held.fetch_add(keys.size() * SlotBytes, std::memory_order_relaxed);
  Held.fetch_sub(Table.Keys.size() * SlotBytes, std::memory_order_relaxed);
  Table.Keys.swap(keys);
  Table.Ids.swap(ids);
  Table.Homes = homes;
}

VisitedStates::Found VisitedStates::Insert(uint64_t Fingerprint) {
  Shard& shard = Shards[Fingerprint >> (64 - ShardBits)];
  std::lock_guard<std::mutex> lock(shard.Lock);
  for (;;) {
    const size_t size = shard.Keys.size();
    const size_t at = Seek(shard, Fingerprint);
    if (at < size && shard.Keys[at] == Fingerprint) {
      return {shard.Ids[at], false};
    }
    if ((shard.Used + 1) * 10 > shard.Homes * FullTenths) {
      Grow(shard);
      continue;
    }
    // The larger keys from here to the next free slot move up one.
    size_t free = at;
    while (free < size && shard.Keys[free] != 0) {
      ++free;
    }
    if (free == size) {
      // Keys crowd past the last home: more room after it.
      Held.fetch_add(Lengthen(shard.Keys, shard.Ids, size + Slack(shard.Homes)) * SlotBytes,
                     std::memory_order_relaxed);
    }
    std::move_backward(shard.Keys.begin() + at, shard.Keys.begin() + free,
                       shard.Keys.begin() + free + 1);
    std::move_backward(shard.Ids.begin() + at, shard.Ids.begin() + free,
                       shard.Ids.begin() + free + 1);
    const uint32_t id = static_cast<uint32_t>(Next.fetch_add(1, std::memory_order_relaxed));
    shard.Keys[at] = Fingerprint;
    shard.Ids[at] = id;
    ++shard.Used;
    return {id, true};
  }
}
