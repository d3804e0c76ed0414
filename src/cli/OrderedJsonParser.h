#pragma once
// JSON objects of many keys in nlohmann::ordered_json, in time linear in
// their size. The library looks each key up among all the keys before it,
// when it parses an object as when it finds a field, which makes an object
// of many keys quadratic; these find a key by its hash instead.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <string_view>
#include <vector>

// The same value, in the same key order, as nlohmann::ordered_json::parse
// gives: a key given twice keeps its first place and its last value. Raises
// the same nlohmann::json::exception for text that is no JSON.
nlohmann::ordered_json ParseOrderedJson(std::string_view Text);

// The keys of one object by hash: the positions of its entries in an open
// table, which never holds the keys themselves, so that it stays valid when
// the entries move as the object grows.
class JsonKeyIndex {
public:
  using Entries = nlohmann::ordered_json::object_t::Container;

  // All the keys of Object.
  void Build(const Entries& Object);
  // The position of Key in Object, or Object.size() when it has none.
  size_t Find(const Entries& Object, std::string_view Key) const;
  // The last entry of Object was just appended.
  void AddLast(const Entries& Object);
  bool Empty() const { return Slots.empty(); }

private:
  static size_t HashOf(std::string_view Key);
  void Place(const Entries& Object, size_t Position);

  // Position + 1 of an entry, 0 for a free slot; a power of two in size,
  // at most half full.
  std::vector<uint32_t> Slots;
};
