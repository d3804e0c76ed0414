/*
 * Compiles a quest and explores it without progress output, passing a static flag that an
 * interrupt can set to end the search.
 */
#include "cli/MapExplore.h"

#include <atomic>

#include "explore/Explore.h"
#include "play/CompiledQuest.h"
#include "support/system/System.h"

ExploreReport ExploreForMap(std::shared_ptr<const Quest> Game, const ExploreOptions& Options) {
  static std::atomic<bool> interrupted{false};
  System::StopOnInterrupt(interrupted);
  return ExploreQuest(std::make_shared<const CompiledQuest>(std::move(Game)), Options, {},
                      &interrupted);
}
