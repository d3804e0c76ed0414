/*
 * Turns a quest into an ordered JSON tree and reads one back. Writing builds one object per record
 * and leaves out parameters and deltas that equal a fresh default. Reading starts from cleared
 * records and overwrites just the fields the JSON names, so a missing key means the cleared value.
 * Each record goes through an ObjectReader, which remembers the keys it was asked for and fails in
 * Finish on one left over, while the JSON pointer handed down with each value tells an error where
 * it is. JSON text is scanned for depth, then parsed, then read.
 */
#include "cli/QuestJson.h"

#include <cmath>
#include <functional>
#include <limits>
#include <set>
#include <string>

#include "cli/OrderedJsonParser.h"
#include "formula/Formula.h"
#include "quest/Quest.h"
#include "support/CodePage.h"
#include "support/Exception.h"

using Json = nlohmann::ordered_json;

namespace {

// ---- model to JSON ----

std::string Utf8(const TextField& Field) {
  return WideToAnsi(Field.Text);
}

Json ListToJson(const ValueList& List) {
  Json values = Json::array();
  // Values is one-based here and zero-based in the JSON: Values[1] becomes element 0.
  for (int32_t i = 1; i <= List.Count; ++i) {
    values.push_back(List.Values[i]);
  }
  // A braced list whose items are all pairs starting with a string becomes a JSON object, not an
  // array of arrays. The other writers here rely on this too.
  return Json{{"Include", List.Include}, {"Values", values}};
}

// JSON has no NaN or infinity; a weight read bit for bit from a file may be
// one, so those travel as strings.
Json DoubleToJson(double Value) {
  // The library would dump a non-finite number as null. The three spellings used here are the ones
  // ObjectReader::Double takes back; the sign and payload bits of a NaN are not kept.
  if (std::isnan(Value)) {
    return "NaN";
  }
  if (std::isinf(Value)) {
    return Value > 0 ? "Infinity" : "-Infinity";
  }
  return Value;
}

// Writes each field even at its default, so that DeltasToJson can find untouched deltas by
// comparing whole JSON values.
Json DeltaToJson(const ParameterDelta& D) {
  return Json{{"ValueGate", ListToJson(D.ValueGate)},
              {"ModGate", ListToJson(D.ModGate)},
              {"GateMask", D.GateMask},
              {"GateMin", D.GateMin},
              {"GateMax", D.GateMax},
              {"Amount", D.Amount},
              {"IsPercent", D.IsPercent},
              {"IsAssign", D.IsAssign},
              {"IsFormula", D.IsFormula},
              {"Formula", Utf8(D.Formula)},
              {"CriticalText", Utf8(D.CriticalText)},
              {"ViewChange", D.ViewChange},
              {"AuxFlag", D.AuxFlag}};
}

// Gives an object keyed by slot number with only the slots that differ from a new ParameterDelta:
// if just slot 3 was changed, the result is {"3": {...}}. Element 0 of the array is not written.
Json DeltasToJson(const std::array<ParameterDelta, 49>& Deltas) {
  const Json standard = DeltaToJson(ParameterDelta());
  Json table = Json::object();
  for (int32_t i = 1; i <= 48; ++i) {
    Json delta = DeltaToJson(Deltas[i]);
    if (delta != standard) {
      table[std::to_string(i)] = std::move(delta);
    }
  }
  return table;
}

Json ParameterToJson(const Parameter& P) {
  Json views = Json::object();
  // Keeps the loop inside the slots of ViewStrings whatever the count says; a negative count
  // writes no view strings.
  const int32_t used = std::clamp(P.ViewStringCount, 0, Parameter::MaxViewStrings);
  for (int32_t i = 1; i <= used; ++i) {
    const ViewString& view = P.ViewStrings[i];
    views[std::to_string(i)] =
        Json{{"From", view.From}, {"To", view.To}, {"Text", Utf8(view.Text)}};
  }
  return Json{{"Min", P.Min},
              {"Max", P.Max},
              {"StartValue", P.StartValue},
              {"Name", Utf8(P.Name)},
              {"ViewText", Utf8(P.ViewText)},
              {"CriticalMessage", Utf8(P.CriticalMessage)},
              {"CriticalKind", P.CriticalKind},
              {"Hidden", P.Hidden},
              {"ShowAtZero", P.ShowAtZero},
              {"CriticalAtMin", P.CriticalAtMin},
              {"Active", P.Active},
              {"AuxFlag", P.AuxFlag},
              {"ViewStringCount", P.ViewStringCount},
              {"ViewStrings", views},
              {"StartList", ListToJson(P.StartList)},
              {"StartRange", P.StartRange.ToText()}};
}

Json LocationToJson(const Location& L) {
  Json texts = Json::object();
  // All the texts are written, empty ones too, so a key here is just the slot number and no
  // default has to be compared.
  for (int32_t i = 1; i <= Location::TextCount; ++i) {
    texts[std::to_string(i)] = Utf8(L.Texts[i]);
  }
  return Json{{"AuxValue1", L.AuxValue1},
              {"AuxValue2", L.AuxValue2},
              {"DayCost", L.DayCost},
              {"Number", L.Number},
              {"Name", Utf8(L.Name)},
              {"CurrentText", Utf8(L.CurrentText)},
              {"Texts", texts},
              {"TextByFormula", L.TextByFormula},
              {"NextText", L.NextText},
              {"TextFormula", Utf8(L.TextFormula)},
              {"TextAsFallback", L.TextAsFallback},
              {"Deltas", DeltasToJson(L.Deltas)},
              {"AuxFlag", L.AuxFlag},
              {"IsStart", L.IsStart},
              {"IsSuccess", L.IsSuccess},
              {"IsFail", L.IsFail}};
}

Json PathToJson(const Path& P) {
  // The one field that may be NaN or infinite, hence DoubleToJson rather than the plain value.
  return Json{{"Probability", DoubleToJson(P.Probability)},
              {"AuxFlag", P.AuxFlag},
              {"AlwaysShow", P.AlwaysShow},
              {"DayCost", P.DayCost},
              {"ShowOrder", P.ShowOrder},
              {"Number", P.Number},
              {"PassLimit", P.PassLimit},
              {"FromLocation", P.FromLocation},
              {"ToLocation", P.ToLocation},
              {"AnswerText", Utf8(P.AnswerText)},
              {"ResultText", Utf8(P.ResultText)},
              {"Condition", Utf8(P.Condition)},
              {"Deltas", DeltasToJson(P.Deltas)}};
}

// ---- JSON to model ----

std::string Cut(const std::string& Text, size_t Length);

// Path and What are cut: a key of the input may be as long as the input.
[[noreturn]] void Fail(const std::string& JsonPath, const std::string& What) {
  // An empty pointer stands for the whole document, which QuestFromJson reads under the path "".
  throw Exception("JSON " + (JsonPath.empty() ? std::string("top level") : Cut(JsonPath, 120)) +
                  ": " + Cut(What, 160));
}

// A JSON pointer: "/Locations/3/Texts/0".
std::string Child(const std::string& JsonPath, const std::string& Key) {
  std::string escaped;
  for (const char c : Key) {
    // "~" and "/" have a meaning in a JSON pointer, so a key that holds them is escaped to stay
    // one segment: key "a/b~c" gives "/a~1b~0c". Going character by character keeps the "~" of an
    // escape from being escaped again.
    escaped += c == '~' ? std::string("~0") : c == '/' ? std::string("~1") : std::string(1, c);
  }
  return JsonPath + "/" + escaped;
}

// A value as it appears in an error: the start of its JSON text, cut after
// ExcerptLength characters, so that a huge or deeply nested value never makes
// a huge message (and never recurses deeply).
constexpr size_t ExcerptLength = 40;

// Appends to Out until it passes ExcerptLength, so the result may run somewhat over; Excerpt makes
// the final cut. Containers at depth 2 and below show "…" for their contents, so [[[1]]] appears
// as [[[…]]] and the recursion stops there.
void AppendExcerpt(const Json& Value, std::string& Out, int Depth) {
  if (Out.size() > ExcerptLength) {
    return;
  }
  if (Value.is_array() || Value.is_object()) {
    const bool array = Value.is_array();
    Out += array ? '[' : '{';
    if (Depth >= 2 && !Value.empty()) {
      Out += "…";
    } else {
      bool first = true;
      for (const auto& item : Value.items()) {
        // Tested before each item, so that an array of a million elements costs only the few that
        // fit.
        if (Out.size() > ExcerptLength) {
          break;
        }
        if (!first) {
          Out += ", ";
        }
        first = false;
        if (!array) {
          // Going through Json quotes the key and escapes its control characters.
          Out += Json(item.key()).dump() + ": ";
        }
        AppendExcerpt(item.value(), Out, Depth + 1);
      }
    }
    Out += array ? ']' : '}';
    return;
  }
  if (Value.is_string()) {
    const std::string& text = Value.get_ref<const std::string&>();
    // Taking a fixed number of bytes may split a UTF-8 character, and dump throws on broken UTF-8
    // by default; the replace handler puts U+FFFD there instead. The one byte beyond
    // ExcerptLength, with the quotes, makes a longer string exceed the limit, so that Excerpt
    // marks it with "…".
    Out += Json(text.substr(0, ExcerptLength + 1))
               .dump(-1, ' ', false, Json::error_handler_t::replace);
    return;
  }
  Out += Value.dump();
}

// Text cut after Length bytes (on a character boundary), with "…" appended.
std::string Cut(const std::string& Text, size_t Length) {
  if (Text.size() <= Length) {
    return Text;
  }
  size_t cut = Length;
  // Steps back while the first byte to be dropped is a UTF-8 continuation byte (10xxxxxx). With
  // "день" and Length 3, byte 3 is the second half of "е", so cut becomes 2 and the result is
  // "д…". The "…" comes on top of Length.
  while (cut > 0 && (static_cast<unsigned char>(Text[cut]) & 0xC0) == 0x80) {
    --cut;
  }
  return Text.substr(0, cut) + "…";
}

std::string Excerpt(const Json& Value) {
  std::string out;
  AppendExcerpt(Value, out, 0);
  return Cut(out, ExcerptLength);
}

// Low must not be above 0 and High not below 0, as in the ranges used here: the unsigned branch
// compares with High alone. A number written with a fraction, such as 3.0, is a float to the
// library and is refused, and so is an integer too large for 64 bits.
int64_t ReadInteger(const Json& Value, const std::string& JsonPath, int64_t Low, int64_t High) {
  if (!Value.is_number_integer()) {
    Fail(JsonPath, "expected an integer, found " + Excerpt(Value));
  }
  if (Value.is_number_unsigned()) {
    // The parser stores non-negative integers as unsigned. They are compared before the cast,
    // because 18446744073709551615 would turn into -1 and pass as in range.
    const uint64_t u = Value.get<uint64_t>();
    if (u > static_cast<uint64_t>(High)) {
      Fail(JsonPath, Excerpt(Value) + " is out of range " + std::to_string(Low) + ".." +
                         std::to_string(High));
    }
    return static_cast<int64_t>(u);
  }
  const int64_t v = Value.get<int64_t>();
  if (v < Low || v > High) {
    Fail(JsonPath,
         Excerpt(Value) + " is out of range " + std::to_string(Low) + ".." + std::to_string(High));
  }
  return v;
}

// The fields of one JSON object, taken one by one; keys nobody took are
// reported, so that a misspelt field name does not pass unnoticed.
class ObjectReader {
public:
  // Keeps a reference to Object, which must outlive the reader and stay unchanged, since Index
  // holds positions in it.
  ObjectReader(const Json& Object, std::string JsonPath)
      : Object(Object), JsonPath(std::move(JsonPath)) {
    if (!Object.is_object()) {
      // The member is meant: the parameter of the same name has already been moved from.
      Fail(this->JsonPath, "expected an object, found " + Excerpt(Object));
    }
  }

  // Gives nullptr for an absent key and marks a present one as taken. A key whose value is null
  // counts as present, so the type checks of the callers refuse it.
  const Json* Get(const std::string& Key) {
    const Json* value = Find(Key);
    if (value != nullptr) {
      Taken.insert(Key);
    }
    return value;
  }

  // An absent key leaves Out alone, here and in the other field methods; that is how the defaults
  // set before reading survive.
  void Int(const std::string& Key, int32_t& Out) {
    if (const Json* v = Get(Key)) {
      Out = static_cast<int32_t>(ReadInteger(*v, Child(JsonPath, Key), INT32_MIN, INT32_MAX));
    }
  }

  // Takes true and false, or the byte itself as the writer puts it out: a 2 comes back as 2 and is
  // not reduced to 1.
  void Flag(const std::string& Key, uint8_t& Out) {
    if (const Json* v = Get(Key)) {
      if (v->is_boolean()) {
        Out = v->get<bool>() ? 1 : 0;
      } else {
        Out = static_cast<uint8_t>(ReadInteger(*v, Child(JsonPath, Key), 0, 255));
      }
    }
  }

  void Text(const std::string& Key, TextField& Out) {
    if (const Json* v = Get(Key)) {
      Out.Text = ReadText(*v, Child(JsonPath, Key));
    }
  }

  // A text that is a formula, held to the bound a quest file is held to.
  void FormulaText(const std::string& Key, TextField& Out) {
    Text(Key, Out);
    // Measured on the converted text and not on the JSON bytes. When the key is absent, this is
    // the text Out held already.
    const size_t length = FormulaLength(Out.Text);
    if (length > MaxFormulaLength) {
      Fail(Child(JsonPath, Key), "the formula is " + std::to_string(length) +
                                     " characters long, more than " +
                                     std::to_string(MaxFormulaLength));
    }
  }

  // Static, because the texts of a location are bare strings in a slot table, with no object of
  // their own to read from.
  static std::u16string ReadText(const Json& Value, const std::string& JsonPath) {
    if (!Value.is_string()) {
      Fail(JsonPath, "expected a string, found " + Excerpt(Value));
    }
    return AnsiToWide(Value.get<std::string>());
  }

  void Double(const std::string& Key, double& Out) {
    const Json* v = Get(Key);
    if (v == nullptr) {
      return;
    }
    if (v->is_number()) {
      // Whole numbers are taken as well: 1 is read as 1.0.
      Out = v->get<double>();
    } else if (*v == "NaN") {
      Out = std::numeric_limits<double>::quiet_NaN();
    } else if (*v == "Infinity") {
      Out = std::numeric_limits<double>::infinity();
    } else if (*v == "-Infinity") {
      Out = -std::numeric_limits<double>::infinity();
    } else {
      // Other spellings, such as "nan" or "inf", end here too.
      Fail(Child(JsonPath, Key), "expected a number, found " + Excerpt(*v));
    }
  }

  std::string PathOf(const std::string& Key) const { return Child(JsonPath, Key); }

  // To be called after the last field was asked for: a key is known only once Get has found it.
  // The first leftover in document order is reported.
  void Finish() const {
    for (const auto& item : Object.items()) {
      if (Taken.count(item.key()) == 0) {
        Fail(Child(JsonPath, item.key()), "unknown field");
      }
    }
  }

private:
  // An object has a few dozen fields; one of many keys (all of them wrong
  // but the few that count) gets an index, so that each field is not
  // searched for among them all.
  static constexpr size_t IndexedFrom = 64;

  const Json* Find(const std::string& Key) {
    // ordered_map derives from its container, so this is a view of the same entries as a vector of
    // pairs, without a copy.
    const auto& entries =
        static_cast<const JsonKeyIndex::Entries&>(Object.get_ref<const Json::object_t&>());
    if (entries.size() < IndexedFrom) {
      const auto it = Object.find(Key);
      return it == Object.end() ? nullptr : &*it;
    }
    // Built at the first lookup and kept for the later ones; an object below IndexedFrom keys
    // never gets here.
    if (Index.Empty()) {
      Index.Build(entries);
    }
    const size_t at = Index.Find(entries, Key);
    // Index.Find tells a missing key by the size of the object.
    return at == entries.size() ? nullptr : &entries[at].second;
  }

  const Json& Object;
  std::string JsonPath;
  // Keys that were found and asked for; Finish checks the object against them.
  std::set<std::string> Taken;
  // Stays empty until Find needs it for a large object.
  JsonKeyIndex Index;
};

// Calls Visit for every slot of a table given as an object keyed by slot
// number or as an array (element k for slot k + 1).
void ForEachSlot(const Json& Table, const std::string& JsonPath, int32_t MaxSlot,
                 const std::function<void(int32_t, const Json&, const std::string&)>& Visit) {
  // Checks the slot before each call, so Visit gets only numbers from 1 to MaxSlot. A failure
  // further on comes after the earlier slots were already visited.
  if (Table.is_array()) {
    if (Table.size() > static_cast<size_t>(MaxSlot)) {
      Fail(JsonPath, "more than " + std::to_string(MaxSlot) + " entries");
    }
    for (size_t k = 0; k < Table.size(); ++k) {
      const int32_t slot = static_cast<int32_t>(k) + 1;
      // The path keeps the zero-based position, as a JSON pointer does: the first element is slot
      // 1 but is reported as "/Paths/0".
      Visit(slot, Table[k], Child(JsonPath, std::to_string(k)));
    }
    return;
  }
  if (!Table.is_object()) {
    Fail(JsonPath, "expected an object keyed by slot number, found " + Excerpt(Table));
  }
  for (const auto& item : Table.items()) {
    const std::string& key = item.key();
    int32_t slot = 0;
    // At most five digits, so that std::stoi cannot overflow. Signs and spaces are refused;
    // leading zeros are not, so "07" is slot 7.
    const bool digits =
        !key.empty() && key.size() <= 5 && key.find_first_not_of("0123456789") == std::string::npos;
    if (digits) {
      slot = std::stoi(key);
    }
    if (!digits || slot < 1 || slot > MaxSlot) {
      Fail(Child(JsonPath, key), "slot must be a number 1.." + std::to_string(MaxSlot));
    }
    Visit(slot, item.value(), Child(JsonPath, key));
  }
}

// Goes through the whole table and thereby checks each slot key before a record is filled. Keys
// "2" and "7" give 7, an empty table gives 0.
int32_t HighestSlot(const Json& Table, const std::string& JsonPath, int32_t MaxSlot) {
  int32_t highest = 0;
  ForEachSlot(Table, JsonPath, MaxSlot, [&](int32_t slot, const Json&, const std::string&) {
    highest = std::max(highest, slot);
  });
  return highest;
}

void ListFromJson(const Json& Value, const std::string& JsonPath, ValueList& List) {
  ObjectReader r(Value, JsonPath);
  // Cleared before reading, so that a list without Include or Values does not keep what the record
  // held before.
  List.Clear();
  r.Flag("Include", List.Include);
  if (const Json* values = r.Get("Values")) {
    if (!values->is_array()) {
      Fail(r.PathOf("Values"), "expected an array");
    }
    for (size_t k = 0; k < values->size(); ++k) {
      List.Add(static_cast<int32_t>(ReadInteger(
          (*values)[k], Child(r.PathOf("Values"), std::to_string(k)), INT32_MIN, INT32_MAX)));
    }
  }
  r.Finish();
}

void DeltaFromJson(const Json& Value, const std::string& JsonPath, ParameterDelta& D) {
  ObjectReader r(Value, JsonPath);
  // The starting point for the fields left out; a slot may thus give only what differs.
  D.Clear();
  if (const Json* v = r.Get("ValueGate")) {
    ListFromJson(*v, r.PathOf("ValueGate"), D.ValueGate);
  }
  if (const Json* v = r.Get("ModGate")) {
    ListFromJson(*v, r.PathOf("ModGate"), D.ModGate);
  }
  r.Int("GateMask", D.GateMask);
  r.Int("GateMin", D.GateMin);
  r.Int("GateMax", D.GateMax);
  r.Int("Amount", D.Amount);
  r.Flag("IsPercent", D.IsPercent);
  r.Flag("IsAssign", D.IsAssign);
  r.Flag("IsFormula", D.IsFormula);
  r.FormulaText("Formula", D.Formula);
  r.Text("CriticalText", D.CriticalText);
  r.Int("ViewChange", D.ViewChange);
  r.Flag("AuxFlag", D.AuxFlag);
  r.Finish();
}

// Takes the reader of the owning record rather than the table, so that "Deltas" counts as taken in
// the owner's Finish. Slots not listed keep what the owner's Clear left.
void DeltasFromJson(ObjectReader& r, std::array<ParameterDelta, 49>& Deltas) {
  if (const Json* table = r.Get("Deltas")) {
    ForEachSlot(*table, r.PathOf("Deltas"), 48,
                [&](int32_t slot, const Json& v, const std::string& path) {
                  DeltaFromJson(v, path, Deltas[slot]);
                });
  }
}

void ParameterFromJson(const Json& Value, const std::string& JsonPath, Parameter& P) {
  ObjectReader r(Value, JsonPath);
  r.Int("Min", P.Min);
  r.Int("Max", P.Max);
  r.Int("StartValue", P.StartValue);
  r.Text("Name", P.Name);
  r.Text("ViewText", P.ViewText);
  r.Text("CriticalMessage", P.CriticalMessage);
  r.Int("CriticalKind", P.CriticalKind);
  r.Flag("Hidden", P.Hidden);
  r.Flag("ShowAtZero", P.ShowAtZero);
  r.Flag("CriticalAtMin", P.CriticalAtMin);
  r.Flag("Active", P.Active);
  r.Flag("AuxFlag", P.AuxFlag);
  // The default band of view string 1 follows the bounds, as Clear sets it.
  P.ViewStrings[1].From = P.Min;
  // Both bounds have to be read before this, and the view strings after it, where a given From or
  // To replaces the default. With Min 0, Max 10 and no views, the band is 0..10.
  P.ViewStrings[1].To = P.Max;
  const Json* views = r.Get("ViewStrings");
  // Without ViewStringCount the highest slot given counts: views "1" and "4" make 4. Without a
  // table the count already in P stays.
  int32_t count = views ? HighestSlot(*views, r.PathOf("ViewStrings"), Parameter::MaxViewStrings)
                        : P.ViewStringCount;
  r.Int("ViewStringCount", count);
  if (count > Parameter::MaxViewStrings) {
    Fail(r.PathOf("ViewStringCount"),
         std::to_string(count) + " is more than " + std::to_string(Parameter::MaxViewStrings));
  }
  P.ViewStringCount = count;
  if (views) {
    ForEachSlot(*views, r.PathOf("ViewStrings"), Parameter::MaxViewStrings,
                [&](int32_t slot, const Json& v, const std::string& path) {
                  ObjectReader view(v, path);
                  view.Int("From", P.ViewStrings[slot].From);
                  view.Int("To", P.ViewStrings[slot].To);
                  view.Text("Text", P.ViewStrings[slot].Text);
                  view.Finish();
                });
  }
  if (const Json* v = r.Get("StartList")) {
    ListFromJson(*v, r.PathOf("StartList"), P.StartList);
  }
  // The text form is the one ToText gives in ParameterToJson.
  if (const Json* v = r.Get("StartRange")) {
    if (!v->is_string()) {
      Fail(r.PathOf("StartRange"), "expected a range text such as \"[1h5;7]\"");
    }
    P.StartRange.ParseText(v->get<std::string>());
  }
  r.Finish();
}

void LocationFromJson(const Json& Value, const std::string& JsonPath, Location& L) {
  ObjectReader r(Value, JsonPath);
  // Drops the texts and deltas of an earlier use of the record, since the tables below set only
  // the slots they list.
  L.Clear();
  r.Int("AuxValue1", L.AuxValue1);
  r.Int("AuxValue2", L.AuxValue2);
  r.Int("DayCost", L.DayCost);
  r.Int("Number", L.Number);
  r.Text("Name", L.Name);
  r.Text("CurrentText", L.CurrentText);
  if (const Json* texts = r.Get("Texts")) {
    ForEachSlot(*texts, r.PathOf("Texts"), Location::TextCount,
                [&](int32_t slot, const Json& v, const std::string& path) {
                  // Each slot is a bare string; given as an array, ["a", "b"] fills Texts[1] and
                  // Texts[2].
                  L.Texts[slot].Text = ObjectReader::ReadText(v, path);
                });
  }
  r.Flag("TextByFormula", L.TextByFormula);
  r.Int("NextText", L.NextText);
  r.FormulaText("TextFormula", L.TextFormula);
  r.Flag("TextAsFallback", L.TextAsFallback);
  DeltasFromJson(r, L.Deltas);
  r.Flag("AuxFlag", L.AuxFlag);
  r.Flag("IsStart", L.IsStart);
  r.Flag("IsSuccess", L.IsSuccess);
  r.Flag("IsFail", L.IsFail);
  r.Finish();
}

void PathFromJson(const Json& Value, const std::string& JsonPath, Path& P) {
  ObjectReader r(Value, JsonPath);
  // As with a location, the fields and deltas left out take the cleared values.
  P.Clear();
  r.Double("Probability", P.Probability);
  r.Flag("AuxFlag", P.AuxFlag);
  r.Flag("AlwaysShow", P.AlwaysShow);
  r.Int("DayCost", P.DayCost);
  r.Int("ShowOrder", P.ShowOrder);
  r.Int("Number", P.Number);
  r.Int("PassLimit", P.PassLimit);
  r.Int("FromLocation", P.FromLocation);
  r.Int("ToLocation", P.ToLocation);
  r.Text("AnswerText", P.AnswerText);
  r.Text("ResultText", P.ResultText);
  r.FormulaText("Condition", P.Condition);
  DeltasFromJson(r, P.Deltas);
  r.Finish();
}

// LocationCount and PathCount default to the highest slot given; a count
// below a given slot would drop it silently, so that is an error.
int32_t ReadCount(ObjectReader& r, const char* CountKey, const Json* Table,
                  const std::string& TablePath, int32_t MaxSlot) {
  // Slots 1 and 5 without a count give 5. A count of 8 is kept, and slots 6 to 8 become cleared
  // records; a count of 3 is an error.
  const int32_t highest = Table ? HighestSlot(*Table, TablePath, MaxSlot) : 0;
  int32_t count = highest;
  r.Int(CountKey, count);
  if (count > MaxSlot) {
    Fail(r.PathOf(CountKey), std::to_string(count) + " is more than " + std::to_string(MaxSlot));
  }
  // highest is at least 0, so this also refuses a negative count, even without a table. The result
  // is therefore within 0..MaxSlot and covers each slot given.
  if (count < highest) {
    Fail(r.PathOf(CountKey), std::to_string(count) + " leaves out slot " + std::to_string(highest));
  }
  return count;
}

} // namespace

Json QuestToJson(const Quest& Game) {
  Json parameters = Json::object();
  for (int32_t i = 1; i <= Quest::ParameterCount; ++i) {
    Json parameter = ParameterToJson(Game.Parameters[i]);
    // Compared with a new parameter of the same slot and not with one shared default, because the
    // constructor takes the slot number.
    if (parameter != ParameterToJson(Parameter(i))) {
      parameters[std::to_string(i)] = std::move(parameter);
    }
  }
  Json locations = Json::object();
  for (int32_t i = 1; i <= Game.LocationsInUse(); ++i) {
    // A slot without a record is left out of the table; on reading, a cleared one is made for it
    // if LocationCount covers it.
    if (Game.Locations[i]) {
      locations[std::to_string(i)] = LocationToJson(*Game.Locations[i]);
    }
  }
  Json paths = Json::object();
  for (int32_t i = 1; i <= Game.PathsInUse(); ++i) {
    if (Game.Paths[i]) {
      paths[std::to_string(i)] = PathToJson(*Game.Paths[i]);
    }
  }
  return Json{{"SourceVersion", Game.SourceVersion},
              {"FileVersion", Game.FileVersion},
              {"SelectorACode", Game.SelectorACode},
              {"SelectorASet", Game.SelectorASet},
              {"HeaderFlag", Game.HeaderFlag},
              {"SelectorBCode", Game.SelectorBCode},
              {"SelectorBSet", Game.SelectorBSet},
              {"SelectorCCode", Game.SelectorCCode},
              {"SelectorCSet", Game.SelectorCSet},
              {"SelectorDCode", Game.SelectorDCode},
              {"SelectorDSet", Game.SelectorDSet},
              {"HeaderValue1", Game.HeaderValue1},
              {"HeaderValue2", Game.HeaderValue2},
              {"HeaderValue3", Game.HeaderValue3},
              {"HeaderValue4", Game.HeaderValue4},
              {"HeaderValue5", Game.HeaderValue5},
              {"HeaderValue6", Game.HeaderValue6},
              {"HeaderValue7", Game.HeaderValue7},
              {"HeaderValue8", Game.HeaderValue8},
              {"Parameters", parameters},
              {"QuestDescription", Utf8(Game.QuestDescription)},
              {"QuestSuccessGovMessage", Utf8(Game.QuestSuccessGovMessage)},
              {"QuestTargetName", Utf8(Game.QuestTargetName)},
              {"ToStar", Utf8(Game.ToStar)},
              {"Parsec", Utf8(Game.Parsec)},
              {"Artefact", Utf8(Game.Artefact)},
              {"ToPlanet", Utf8(Game.ToPlanet)},
              {"Date", Utf8(Game.Date)},
              {"Money", Utf8(Game.Money)},
              {"FromPlanet", Utf8(Game.FromPlanet)},
              {"FromStar", Utf8(Game.FromStar)},
              {"Ranger", Utf8(Game.Ranger)},
              {"LocationCount", Game.LocationCount},
              {"PathCount", Game.PathCount},
              {"Locations", locations},
              {"Paths", paths}};
}

// Fills Game in place. When something is refused midway the exception leaves Game partly filled,
// so a caller must not go on with it after a failure.
void QuestFromJson(const Json& Value, Quest& Game) {
  Game.Clear();
  ObjectReader r(Value, "");
  r.Int("SourceVersion", Game.SourceVersion);
  r.Int("FileVersion", Game.FileVersion);
  r.Int("SelectorACode", Game.SelectorACode);
  r.Flag("SelectorASet", Game.SelectorASet);
  r.Flag("HeaderFlag", Game.HeaderFlag);
  r.Int("SelectorBCode", Game.SelectorBCode);
  r.Flag("SelectorBSet", Game.SelectorBSet);
  r.Int("SelectorCCode", Game.SelectorCCode);
  r.Flag("SelectorCSet", Game.SelectorCSet);
  r.Int("SelectorDCode", Game.SelectorDCode);
  r.Flag("SelectorDSet", Game.SelectorDSet);
  r.Int("HeaderValue1", Game.HeaderValue1);
  r.Int("HeaderValue2", Game.HeaderValue2);
  r.Int("HeaderValue3", Game.HeaderValue3);
  r.Int("HeaderValue4", Game.HeaderValue4);
  r.Int("HeaderValue5", Game.HeaderValue5);
  r.Int("HeaderValue6", Game.HeaderValue6);
  r.Int("HeaderValue7", Game.HeaderValue7);
  r.Int("HeaderValue8", Game.HeaderValue8);
  if (const Json* table = r.Get("Parameters")) {
    // The path of the root is empty, so the literal equals what PathOf("Parameters") would give.
    ForEachSlot(*table, "/Parameters", Quest::ParameterCount,
                [&](int32_t slot, const Json& v, const std::string& path) {
                  ParameterFromJson(v, path, Game.Parameters[slot]);
                });
  }
  r.Text("QuestDescription", Game.QuestDescription);
  r.Text("QuestSuccessGovMessage", Game.QuestSuccessGovMessage);
  r.Text("QuestTargetName", Game.QuestTargetName);
  r.Text("ToStar", Game.ToStar);
  r.Text("Parsec", Game.Parsec);
  r.Text("Artefact", Game.Artefact);
  r.Text("ToPlanet", Game.ToPlanet);
  r.Text("Date", Game.Date);
  r.Text("Money", Game.Money);
  r.Text("FromPlanet", Game.FromPlanet);
  r.Text("FromStar", Game.FromStar);
  r.Text("Ranger", Game.Ranger);

  const Json* locations = r.Get("Locations");
  const Json* paths = r.Get("Paths");
  // Both counts are settled before a record is created, so that a wrong slot number or count fails
  // before any allocation.
  const int32_t locationCount =
      ReadCount(r, "LocationCount", locations, "/Locations", Quest::MaxLocations);
  const int32_t pathCount = ReadCount(r, "PathCount", paths, "/Paths", Quest::MaxPaths);
  // Every slot in use gets an object, listed or not.
  for (int32_t i = 1; i <= locationCount; ++i) {
    // A record left in the slot is used again; Clear below brings it to the same state as a new
    // one.
    if (!Game.Locations[i]) {
      Game.Locations[i] = std::make_unique<Location>();
    }
    Game.Locations[i]->Clear();
  }
  for (int32_t i = 1; i <= pathCount; ++i) {
    if (!Game.Paths[i]) {
      // The constructor arguments do not matter, since Clear follows.
      Game.Paths[i] = std::make_unique<Path>(0, 0, 0);
    }
    Game.Paths[i]->Clear();
  }
  Game.LocationCount = locationCount;
  Game.PathCount = pathCount;
  if (locations) {
    ForEachSlot(*locations, "/Locations", Quest::MaxLocations,
                [&](int32_t slot, const Json& v, const std::string& path) {
                  // The slot holds a record: ReadCount refused a count below the highest slot
                  // given, and the loop above filled all slots up to the count.
                  LocationFromJson(v, path, *Game.Locations[slot]);
                });
  }
  if (paths) {
    ForEachSlot(*paths, "/Paths", Quest::MaxPaths,
                [&](int32_t slot, const Json& v, const std::string& path) {
                  PathFromJson(v, path, *Game.Paths[slot]);
                });
  }
  // Last, after both counts and tables have been asked for; earlier it would report them as
  // unknown.
  r.Finish();
}

namespace {

// Each "[" or "{" outside a string opens a level; returns the byte offset of
// the first one beyond MaxJsonDepth, or npos.
size_t TooDeepAt(std::string_view Text) {
  // A plain loop without recursion, so the depth of the input costs no stack. It does not check
  // the JSON otherwise; that is left to the parser.
  int depth = 0;
  bool inString = false;
  for (size_t i = 0; i < Text.size(); ++i) {
    const char c = Text[i];
    if (inString) {
      if (c == '\\') {
        // Skips the escaped character, so that \" does not end the string. A backslash at the very
        // end just ends the loop.
        ++i;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      // Returns at the bracket that opens one level too many: if the limit were 2, "[[[" would
      // give offset 2.
      if (++depth > MaxJsonDepth) {
        return i;
      }
    } else if (c == ']' || c == '}') {
      // Stray closing brackets may take depth below zero. That does no harm to the count, as the
      // parser stops with an error at the first of them.
      --depth;
    }
  }
  return std::string_view::npos;
}

} // namespace

// The depth check has to come before the parser runs. Game is first touched after the whole text
// has parsed, so text that is too deep or no JSON leaves it as it was. Those two errors start with
// Name; the ones raised by QuestFromJson give the JSON pointer instead.
void QuestFromJsonText(const std::string& Name, std::string_view Text, Quest& Game) {
  // The parser and the value's own functions recurse once per level; a
  // quest needs fewer than ten.
  if (const size_t at = TooDeepAt(Text); at != std::string_view::npos) {
    throw Exception(Name + ": JSON nested too deeply at byte offset " + std::to_string(at) +
                    ": more than " + std::to_string(MaxJsonDepth) + " levels");
  }
  Json json;
  try {
    json = ParseOrderedJson(Text);
  } catch (const nlohmann::json::exception& error) {
    // The parser quotes what it last read, which may be a whole long string.
    throw Exception(Name + ": " + Cut(error.what(), 160));
  }
  // Outside the try block, so that errors about the contents reach the caller with their own
  // message.
  QuestFromJson(json, Game);
}
