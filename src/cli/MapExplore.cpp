#include "cli/MapExplore.h"

// NOT CONNECTED YET: the explore search is not in this build. This is the
// one place where `map --explore` asks for it; until it answers, the
// command says the option is not available.
std::optional<ExploreReport> ExploreForMap(const std::string& QuestPath, const Quest& Game) {
  (void)QuestPath;
  (void)Game;
  return std::nullopt;
}
