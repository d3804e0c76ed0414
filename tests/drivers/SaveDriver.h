#pragma once
// The games save_driver writes, shared with the tests that check them.
#include <string>

#include "play/GameSnapshot.h"
#include "play/SaveFile.h"

constexpr uint64_t DriverQuestFingerprint = 0x5A5A0123456789ABull;
constexpr int32_t DriverLocations = 40;

// Save k of writer w: large enough (about 10 KB) that a torn write would
// show, every byte of it telling w and k apart.
inline SavedGame DriverGame(int Writer, int K) {
  SavedGame game;
  const std::u16string mark =
      u"writer " + std::u16string(1, char16_t(u'0' + Writer % 10)) + u" save ";
  std::u16string number;
  for (int n = K; number.empty() || n > 0; n /= 10) {
    number.insert(number.begin(), char16_t(u'0' + n % 10));
  }
  game.Ranger = mark + number;
  game.Screen.Phase = GamePhase::Ended;
  game.NextText.assign(DriverLocations + 1, 1);
  game.CurrentText.assign(DriverLocations + 1,
                          std::u16string(120, char16_t(u'a' + (K + Writer) % 26)));
  game.Passes.assign(1, 0);
  return game;
}

inline SaveLimits DriverLimits() {
  SaveLimits limits;
  limits.LocationCount = DriverLocations;
  limits.PathCount = 0;
  limits.QuestFingerprint = DriverQuestFingerprint;
  return limits;
}
