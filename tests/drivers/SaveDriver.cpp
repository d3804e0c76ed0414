// A small saver for the crash and concurrency tests: writes one save file
// over and over through the same writer the player uses, each save a game
// of its own (its writer and number in the player's name), so that a test
// can kill it at any moment and tell exactly which save is on disk.
//
//   save_driver FILE WRITER COUNT   exit 0 when every save succeeded; else
//                                    prints the failures and exits 1
#include <cstdio>
#include <cstdlib>
#include <string>

#include "SaveDriver.h"
#include "play/SaveFile.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: save_driver FILE WRITER COUNT\n");
    return 2;
  }
  const std::string file = argv[1];
  const int writer = std::atoi(argv[2]);
  const int count = std::atoi(argv[3]);
  int failures = 0;
  for (int k = 0; k < count; ++k) {
    try {
      WriteFileAtomically(file, EncodeSavedGame(DriverGame(writer, k), DriverQuestFingerprint));
    } catch (const std::exception& failure) {
      if (++failures <= 5) {
        std::fprintf(stderr, "save %d: %s\n", k, failure.what());
      }
    }
  }
  if (failures > 0) {
    std::fprintf(stderr, "%d of %d saves failed\n", failures, count);
    return 1;
  }
  return 0;
}
