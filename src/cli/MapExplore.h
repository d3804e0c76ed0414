#pragma once
// The search behind `rozez-quest map --explore`.
#include <memory>

#include "explore/ExploreReport.h"

class Quest;

struct ExploreOptions;

// What a search over the states of Game finds within Options; Ctrl+C ends
// it early with what it found so far. Raises Exception when no game can
// start.
ExploreReport ExploreForMap(std::shared_ptr<const Quest> Game, const ExploreOptions& Options);
