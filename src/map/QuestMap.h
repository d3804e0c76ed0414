#pragma once
// The quest drawn as its author thinks of it, as Graphviz dot text:
// locations (number and the start of the first text) with the start,
// success and failure ones marked, paths labelled with the start of their
// answer and marked when a condition or gate decides them or they can be
// taken only so many times. With a report of `explore`, the picture also
// shows what the search found: what no game reaches greyed, dead ends and
// places with no way out in red, and each location shaded by its share of
// the explored states.
#include <string>

class Quest;
struct ExploreReport;

// The dot text of Game's map (UTF-8); Explore may be null. A node is named
// "l" and the location's slot, a path's target that no location has "m" and
// the number; each node and edge has a tooltip that says what it is
// ("location 3 (start)", "path 7: condition, at most 2 passes", ...).
std::string QuestMapDot(const Quest& Game, const ExploreReport* Explore);
