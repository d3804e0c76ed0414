// Saves survive a killed saver, peers saving the same file and a reader
// copying it meanwhile: the file on disk always restores a whole game.
// The savers are save_driver processes writing through the player's writer.
#include <gtest/gtest.h>

// These cases drive the POSIX side of the file layer (child processes killed by signals);
// on Windows its reading and writing are checked by the other tests and the
// CI's comparison with the Linux build.
#ifdef _WIN32
TEST(CrashProofSave, NeedsPosix) {
  GTEST_SKIP() << "drives POSIX child processes killed by signals";
}
#else

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <random>
#include <thread>
#include <vector>

#include "SaveDriver.h"
#include "TestSystem.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

class ScratchFolder {
public:
  ScratchFolder() {
    std::string pattern = (fs::temp_directory_path() / "rozez-saves-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      std::abort();
    }
    Root = pattern;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    fs::remove_all(Root, ignored);
  }
  fs::path Root;
};

// Starts save_driver writing Count saves as Writer; in process group Group
// (0: a group of its own).
pid_t StartSaver(const std::string& File, int Writer, int Count, pid_t Group = 0) {
  std::vector<std::string> words =
      TestSystem::BuiltProgramWords(std::string(ROZEZ_BIN_DIR) + "/save_driver",
                                    {File, std::to_string(Writer), std::to_string(Count)});
  std::vector<char*> argv;
  for (std::string& word : words) {
    argv.push_back(word.data());
  }
  argv.push_back(nullptr);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, Group);
  pid_t child = -1;
  if (posix_spawn(&child, argv[0], nullptr, &attributes, argv.data(), environ) != 0) {
    child = -1;
  }
  posix_spawnattr_destroy(&attributes);
  // Under qemu's user mode the call returns before the child has taken its
  // group (qemu forks where a vfork was asked for), and a kill of the group
  // would miss it: wait for that, as the call itself does natively.
  const pid_t group = Group == 0 ? child : Group;
  for (int wait = 0; child > 0 && ::getpgid(child) != group && wait < 10000; ++wait) {
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return child;
}

int ExitStatus(pid_t Child) {
  int status = 0;
  ::waitpid(Child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The save on disk as "writer W save K", or the reason it does not restore.
// A game restored must equal the one its writer wrote, byte for byte.
std::string RestoredGame(const std::string& File) {
  try {
    const SavedGame game = DecodeSavedGame(File, ReadWholeFile(File), DriverLimits());
    const std::u16string& name = game.Ranger;
    const int writer = name.size() > 7 ? name[7] - u'0' : -1;
    int k = 0;
    for (size_t i = name.find(u"save ") + 5; i < name.size(); ++i) {
      k = k * 10 + (name[i] - u'0');
    }
    const SavedGame expected = DriverGame(writer, k);
    // Slot 0 of the location table is unused and not saved.
    if (game.Ranger != expected.Ranger || game.CurrentText.size() != expected.CurrentText.size() ||
        !std::equal(game.CurrentText.begin() + 1, game.CurrentText.end(),
                    expected.CurrentText.begin() + 1)) {
      return "a game no writer wrote";
    }
    return "writer " + std::to_string(writer) + " save " + std::to_string(k);
  } catch (const std::exception& failure) {
    return std::string("unrestorable: ") + failure.what();
  }
}

bool Restorable(const std::string& Game) {
  return Game.rfind("writer ", 0) == 0;
}

std::chrono::microseconds RandomDelay(std::mt19937& Random, int MaxMicroseconds) {
  return std::chrono::microseconds(std::uniform_int_distribution<int>(0, MaxMicroseconds)(Random));
}

} // namespace

TEST(CrashProofSave, ASaverKilledAtRandomMomentsLeavesTheOldGameOrTheNewOne) {
  ScratchFolder folder;
  const std::string file = (folder.Root / "game.save").string();
  WriteFileAtomically(file, EncodeSavedGame(DriverGame(0, 0), DriverQuestFingerprint));
  std::mt19937 random(20261221);
  for (int run = 0; run < 200; ++run) {
    const pid_t saver = StartSaver(file, 1 + run % 9, 1000000);
    ASSERT_GT(saver, 0);
    std::this_thread::sleep_for(RandomDelay(random, 15000));
    ::kill(saver, SIGKILL);
    ExitStatus(saver);
    const std::string game = RestoredGame(file);
    ASSERT_TRUE(Restorable(game)) << "run " << run << ": " << game;
  }
}

TEST(CrashProofSave, EightSaversOnOneFileAllSucceedAndAReaderAlwaysGetsAWholeGame) {
  ScratchFolder folder;
  const std::string file = (folder.Root / "game.save").string();
  WriteFileAtomically(file, EncodeSavedGame(DriverGame(0, 0), DriverQuestFingerprint));
  std::vector<pid_t> savers;
  for (int writer = 1; writer <= 8; ++writer) {
    savers.push_back(StartSaver(file, writer, 1000));
    ASSERT_GT(savers.back(), 0);
  }
  // The reader copies the file until every saver has finished.
  std::atomic<bool> saving = true;
  int copies = 0;
  std::vector<std::string> torn;
  std::thread reader([&] {
    while (saving) {
      const std::string game = RestoredGame(file);
      ++copies;
      if (!Restorable(game) && torn.size() < 5) {
        torn.push_back(game);
      }
      // A pause, so that on two cores the reader does not starve the savers.
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
  });
  int failedSavers = 0;
  for (const pid_t saver : savers) {
    failedSavers += ExitStatus(saver) != 0;
  }
  saving = false;
  reader.join();
  EXPECT_EQ(failedSavers, 0);
  EXPECT_TRUE(torn.empty()) << torn.size() << " of " << copies << " copies, first: " << torn[0];
  EXPECT_TRUE(Restorable(RestoredGame(file)));
  // Nobody was killed, so every temporary file was renamed or removed.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.Root), fs::directory_iterator()), 1);
}

TEST(CrashProofSave, KillingEverySaverAtOnceLeavesARestorableGame) {
  ScratchFolder folder;
  const std::string file = (folder.Root / "game.save").string();
  WriteFileAtomically(file, EncodeSavedGame(DriverGame(0, 0), DriverQuestFingerprint));
  std::mt19937 random(150);
  for (int run = 0; run < 150; ++run) {
    std::vector<pid_t> savers{StartSaver(file, 1, 1000000)};
    ASSERT_GT(savers[0], 0);
    for (int writer = 2; writer <= 8; ++writer) {
      savers.push_back(StartSaver(file, writer, 1000000, savers[0]));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2) + RandomDelay(random, 15000));
    ::kill(-savers[0], SIGKILL);
    for (const pid_t saver : savers) {
      ExitStatus(saver);
    }
    const std::string game = RestoredGame(file);
    ASSERT_TRUE(Restorable(game)) << "run " << run << ": " << game;
  }
}
#endif
