#pragma once
// The search behind `rozez-quest map --explore`.
#include <optional>
#include <string>

#include "explore/ExploreReport.h"

class Quest;

// What a search over the states of Game (read from QuestPath) finds, with
// the search's default limits; nothing when this build has no search.
std::optional<ExploreReport> ExploreForMap(const std::string& QuestPath, const Quest& Game);
