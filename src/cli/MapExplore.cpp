#include "cli/MapExplore.h"

#include <atomic>

#include "cli/SearchLimits.h"
#include "explore/Explore.h"
#include "play/CompiledQuest.h"
#include "support/system/System.h"

ExploreReport ExploreForMap(std::shared_ptr<const Quest> Game) {
  static std::atomic<bool> interrupted{false};
  System::StopOnInterrupt(interrupted);
  ExploreOptions options;
  options.MaxMemory = DefaultSearchMemory();
  return ExploreQuest(std::make_shared<const CompiledQuest>(std::move(Game)), options, {},
                      &interrupted);
}
