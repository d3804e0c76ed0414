#pragma once
// The quest model as JSON, for "rozez-quest dump" and "rozez-quest build".
// Every field appears under its model name, texts as UTF-8 strings. Tables
// indexed from 1 (Parameters, Locations, Paths, Deltas, Texts, ViewStrings)
// are objects keyed by slot number; Parameters and Deltas list only the
// slots that differ from their defaults. Reading accepts any subset of the
// fields (the rest keep their defaults) and arrays for the tables (element
// k for slot k + 1); an unknown key or a value out of range is an error.
#include <nlohmann/json.hpp>

class TGame;

nlohmann::ordered_json QuestToJson(const TGame& Game);
// Clears Game, then fills it from Json. Raises Exception naming the JSON
// path of the bad value.
void QuestFromJson(const nlohmann::ordered_json& Json, TGame& Game);
