#include "cli/OrderedJsonParser.h"

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using Json = nlohmann::ordered_json;

// Below this many keys a search through them is cheaper than an index.
constexpr size_t IndexedFrom = 16;

// Receives the parser's events and builds the value, as the library's own
// builder does, but finds an earlier key of a large object by its hash.
class OrderedBuilder {
public:
  explicit OrderedBuilder(Json& Root) : Root(Root) {}

  bool null() { return Put(nullptr); }
  bool boolean(bool Value) { return Put(Value); }
  bool number_integer(Json::number_integer_t Value) { return Put(Value); }
  bool number_unsigned(Json::number_unsigned_t Value) { return Put(Value); }
  bool number_float(Json::number_float_t Value, const std::string&) { return Put(Value); }
  bool string(std::string& Value) { return Put(std::move(Value)); }
  bool binary(Json::binary_t& Value) { return Put(std::move(Value)); }

  bool start_object(std::size_t) { return Open(Json::value_t::object); }
  bool start_array(std::size_t) { return Open(Json::value_t::array); }
  bool end_object() { return Close(); }
  bool end_array() { return Close(); }

  bool key(std::string& Key) {
    Level& level = Levels.back();
    // The entries in order, reached past the object's own searching insert.
    auto& entries = static_cast<JsonKeyIndex::Entries&>(level.Value->get_ref<Json::object_t&>());
    if (entries.size() == IndexedFrom && level.Index.Empty()) {
      level.Index.Build(entries);
    }
    const size_t at = level.Index.Empty()
                          ? static_cast<size_t>(std::find_if(entries.begin(), entries.end(),
                                                             [&](const auto& entry) {
                                                               return entry.first == Key;
                                                             }) -
                                                entries.begin())
                          : level.Index.Find(entries, Key);
    if (at == entries.size()) {
      entries.emplace_back(std::move(Key), nullptr);
      if (!level.Index.Empty()) {
        level.Index.AddLast(entries);
      }
    }
    Pending = &entries[at].second;
    return true;
  }

  template <class Error> bool parse_error(std::size_t, const std::string&, const Error& Failure) {
    throw Failure;
  }

private:
  struct Level {
    Json* Value = nullptr;
    JsonKeyIndex Index; // once the object has IndexedFrom keys
  };

  // Puts the value where the parser is: the root, the end of the array
  // being read, or the place of the key just read.
  template <class Value> Json* Place(Value&& New) {
    if (Levels.empty()) {
      Root = Json(std::forward<Value>(New));
      return &Root;
    }
    Json& container = *Levels.back().Value;
    if (container.is_array()) {
      Json::array_t& array = container.get_ref<Json::array_t&>();
      array.emplace_back(std::forward<Value>(New));
      return &array.back();
    }
    *Pending = Json(std::forward<Value>(New));
    return Pending;
  }

  template <class Value> bool Put(Value&& New) {
    Place(std::forward<Value>(New));
    return true;
  }

  // A container stays where it was placed while its own values are read:
  // the one holding it grows only after it is closed.
  bool Open(Json::value_t Kind) {
    Json* container = Place(Kind);
    Levels.push_back(Level{container, {}});
    return true;
  }

  bool Close() {
    Levels.pop_back();
    return true;
  }

  Json& Root;
  std::vector<Level> Levels;
  Json* Pending = nullptr;
};

} // namespace

Json ParseOrderedJson(std::string_view Text) {
  Json root;
  OrderedBuilder builder(root);
  Json::sax_parse(Text, &builder);
  return root;
}

size_t JsonKeyIndex::HashOf(std::string_view Key) {
  return std::hash<std::string_view>()(Key);
}

void JsonKeyIndex::Build(const Entries& Object) {
  size_t size = 16;
  while (size < 2 * Object.size()) {
    size *= 2;
  }
  Slots.assign(size, 0);
  for (size_t k = 0; k < Object.size(); ++k) {
    Place(Object, k);
  }
}

size_t JsonKeyIndex::Find(const Entries& Object, std::string_view Key) const {
  const size_t mask = Slots.size() - 1;
  for (size_t slot = HashOf(Key) & mask; Slots[slot] != 0; slot = (slot + 1) & mask) {
    const size_t position = Slots[slot] - 1;
    if (Object[position].first == Key) {
      return position;
    }
  }
  return Object.size();
}

void JsonKeyIndex::AddLast(const Entries& Object) {
  if (2 * Object.size() > Slots.size()) {
    Build(Object);
  } else {
    Place(Object, Object.size() - 1);
  }
}

void JsonKeyIndex::Place(const Entries& Object, size_t Position) {
  const size_t mask = Slots.size() - 1;
  size_t slot = HashOf(Object[Position].first) & mask;
  while (Slots[slot] != 0) {
    slot = (slot + 1) & mask;
  }
  Slots[slot] = static_cast<uint32_t>(Position + 1);
}
