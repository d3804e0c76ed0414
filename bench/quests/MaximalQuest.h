#pragma once
// The quest of the largest size the format allows, as the play benchmarks
// and the page's benchmark play it: 400 locations, 1200 paths with a
// condition on every path, 48 active parameters. With Chain, the start's
// first answer leads into an endless loop of automatic paths.
#include <memory>

#include "quest/Quest.h"

// Needs the message texts loaded (LoadMessageTexts).
std::unique_ptr<Quest> MakeMaximalQuest(bool Chain);
