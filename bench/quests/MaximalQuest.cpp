/*
 * Builds a quest in memory: parameters first, then locations, then paths. The helpers raise the
 * quest's count and use the new value as a one-based slot, so the path loop can simply run until
 * the count reaches 1200. Slots and numbers decide the texts, links and changes, so equal calls
 * build equal quests.
 */
#include "MaximalQuest.h"

#include <string>

#include "quest/Location.h"
#include "quest/Path.h"
#include "support/CodePage.h"

namespace {

std::u16string Wide(const std::string& text) {
  return AnsiToWide(text);
}

Location& AddLocation(Quest& game, int32_t number, const std::string& text) {
  const int32_t slot = ++game.LocationCount;
  game.Locations[slot] = std::make_unique<Location>();
  Location& location = *game.Locations[slot];
  location.Number = number;
  location.Texts[1].Text = Wide(text);
  location.Texts[2].Text = Wide(text + " (again, [p3])");
  return location;
}

Path& AddPath(Quest& game, int32_t from, int32_t to, const std::string& answer) {
  const int32_t slot = ++game.PathCount;
  // The constructor takes the target before the source, the reverse of this function's parameters.
  game.Paths[slot] = std::make_unique<Path>(slot, to, from);
  Path& path = *game.Paths[slot];
  path.AnswerText.Text = Wide(answer);
  path.PassLimit = 0;
  // Slot 1 tests parameter 2, slot 48 parameter 1. Any draw from 1..3 is above 0, so the parameter
  // alone decides, at the cost of a range to evaluate.
  path.Condition.Text = Wide("[p" + std::to_string(slot % 48 + 1) + "] >= 0 and [1..3] > 0");
  for (int32_t i = 1; i <= 48; ++i) {
    // Wider than the parameters' own -100..100, so these gates shut no path.
    path.Deltas[i].GateMin = -1000;
    path.Deltas[i].GateMax = 1000;
  }
  path.Deltas[slot % 48 + 1].Amount = slot % 2 == 0 ? 1 : -1;
  return path;
}

} // namespace

// Locations 1..400 (1 the start, 400 the success); three answers out of
// every location but the last, with conditions and changes.
std::unique_ptr<Quest> MakeMaximalQuest(bool Chain) {
  auto game = std::make_unique<Quest>();
  for (int32_t i = 1; i <= 48; ++i) {
    Parameter& p = game->Parameters[i];
    p.Active = 1;
    p.Min = -100;
    p.Max = 100;
    p.StartRange.Clear();
    p.StartRange.AddInterval(0, 10);
    p.ViewStrings[1].From = -100;
    p.ViewStrings[1].To = 100;
    p.ViewStrings[1].Text.Text = Wide("Параметр " + std::to_string(i) + ": <>");
  }
  for (int32_t n = 1; n <= 400; ++n) {
    Location& location = AddLocation(*game, n, "Место " + std::to_string(n) + ", [p1] и {[p2]+1}");
    location.IsStart = n == 1 ? 1 : 0;
    location.IsSuccess = n == 400 ? 1 : 0;
    location.Deltas[n % 48 + 1].Amount = 1;
  }
  if (Chain) {
    // Added first to take slots 1 to 3, ahead of the start's ordinary answers.
    AddPath(*game, 1, 2, "В круг");
    AddPath(*game, 2, 3, "");
    AddPath(*game, 3, 2, "");
  }
  for (int32_t n = 1; game->PathCount < 1200; n = n % 399 + 1) {
    // Locations 2 and 3 keep their single path each, so nothing leads out of the loop.
    if (Chain && (n == 2 || n == 3)) {
      continue;
    }
    const int32_t k = game->PathCount % 3;
    AddPath(*game, n, (n * 7 + k * 13) % 400 + 1, "Ответ " + std::to_string(k + 1));
  }
  return game;
}
