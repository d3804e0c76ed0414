#pragma once
// The quest model as JSON, for "rozez-quest dump" and "rozez-quest build".
// Every field appears under its model name, texts as UTF-8 strings. Tables
// indexed from 1 (Parameters, Locations, Paths, Deltas, Texts, ViewStrings)
// are objects keyed by slot number; Parameters and Deltas list only the
// slots that differ from their defaults. Reading accepts any subset of the
// fields (the rest keep their defaults) and arrays for the tables (element
// k for slot k + 1); an unknown key or a value out of range is an error.
#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

class Quest;

// The deepest nesting of arrays and objects a quest's JSON may have.
constexpr int MaxJsonDepth = 64;

nlohmann::ordered_json QuestToJson(const Quest& Game);
// Clears Game, then fills it from Json. Raises Exception naming the JSON
// pointer of the bad value ("/Locations/3/Texts/0") and a short excerpt of it.
void QuestFromJson(const nlohmann::ordered_json& Json, Quest& Game);
// Parses Text (the content of the file Name) and fills Game from it; text
// nested more than MaxJsonDepth levels is refused before it is parsed.
void QuestFromJsonText(const std::string& Name, std::string_view Text, Quest& Game);
