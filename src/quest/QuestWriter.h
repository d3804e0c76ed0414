#pragma once
// Writes a quest model as a quest map file of any of the 13 versions,
// storing exactly what that version stores: the inverse of
// Quest::LoadFromFile. The player itself never writes quests; tests build
// their fixtures with this and authors use it through "rozez-quest build".
#include <cstdint>
#include <string>
#include <vector>

#include "quest/Quest.h"

class QuestWriterStream;

// The bytes of Game as a file of Version (1111111111 .. 1111111123; a later
// number is written as that number with the layout of 1111111123). Raises
// Exception when the model holds something the version cannot store: a
// count above the capacities, a location or path slot without an object,
// or (form R4) start values that do not fit a value list.
std::vector<uint8_t> WriteQuest(const Quest& Game, int32_t Version = NewestQuestVersion);
void WriteQuest(const Quest& Game, int32_t Version, QuestWriterStream& F);
void SaveQuestToFile(const Quest& Game, const std::string& FileName,
                     int32_t Version = NewestQuestVersion);
