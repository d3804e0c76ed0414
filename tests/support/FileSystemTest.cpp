// Reading takes regular files only and never blocks; writing replaces a file
// whole or not at all, whatever step fails, and never follows a planted link.
#include <gtest/gtest.h>

// These cases drive the POSIX side of the file layer (forks, FIFOs, permission bits and links);
// on Windows its reading and writing are checked by the other tests and the
// CI's comparison with the Linux build.
#ifdef _WIN32
TEST(FileSystem, NeedsPosix) {
  GTEST_SKIP() << "drives POSIX forks, FIFOs, permission bits and links";
}
#else

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>

#include "SupportTestUtil.h"
#include "support/ByteBuffer.h"
#include "support/FileSystem.h"

namespace {

namespace fs = std::filesystem;

std::string Content(const std::string& Name) {
  // Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty string,
  // the same as an empty file.
  std::ifstream in(Name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<uint8_t> Bytes(const std::string& Text) {
  return std::vector<uint8_t>(Text.begin(), Text.end());
}

// The names in Folder other than the ones given.
std::vector<std::string> OtherEntries(const fs::path& Folder, std::vector<std::string> Known) {
  // Names are compared exactly and the order of the result is unspecified, so callers test only
  // whether it is empty. A name in Known that is absent from the folder goes unnoticed.
  std::vector<std::string> others;
  for (const auto& entry : fs::directory_iterator(Folder)) {
    const std::string name = entry.path().filename().string();
    if (std::find(Known.begin(), Known.end(), name) == Known.end()) {
      others.push_back(name);
    }
  }
  return others;
}

// Runs Read in a child process that a watchdog kills after five seconds, so
// that a read that blocks fails the test instead of hanging it. Returns the
// error text the child saw, or "<blocked>".
std::string ReadErrorWithin5s(const std::string& Name) {
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) {
    // This text matches no expected message, so the calling test fails.
    return "<no pipe>";
  }
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipeEnds[0]);
    ::alarm(5);
    // Only the message goes back to the parent; the bytes read are discarded. The child then
    // leaves through _exit, which runs no destructors or exit handlers, so it neither removes the
    // parent's temporary folder nor flushes its copy of buffered output.
    const std::string error = ErrorOf([&] { ReadWholeFile(Name); });
    (void)!::write(pipeEnds[1], error.data(), error.size());
    ::_exit(0);
  }
  ::close(pipeEnds[1]);
  std::string error;
  char chunk[256];
  ssize_t got;
  // The read returns 0 only once no write end is open, which is why the parent closes its own
  // before this loop. Without that it would wait forever, even after the child had died. Draining
  // before waitpid also keeps the child from getting stuck on a full pipe.
  while ((got = ::read(pipeEnds[0], chunk, sizeof chunk)) > 0) {
    error.append(chunk, static_cast<size_t>(got));
  }
  ::close(pipeEnds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  // The alarm ends the child by a signal, so WIFEXITED is false for a read that blocked.
  return WIFEXITED(status) ? error : "<blocked>";
}

} // namespace

TEST(FileSystem, ReadingRefusesWhatIsNotARegularFileAtOnce) {
  TempDir dir;
  fs::create_directory(dir.Path / "folder");
  // Opening a FIFO for reading normally waits until a writer opens it, and this one never gets a
  // writer.
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
  // A FIFO named like the folder file of the window once blocked every load.
  for (const std::string& name : {dir / "pipe", dir / "folder", std::string("/dev/zero")}) {
    // /dev/zero opens at once but has no end, so reading it to the end would never finish.
    EXPECT_EQ(ReadErrorWithin5s(name), name + " is not a regular file");
  }
  EXPECT_EQ(ReadErrorWithin5s(dir / "missing"),
            "Cannot open file " + (dir / "missing") + ": No such file or directory");
  // The explicit length 3 keeps the NUL and the byte after it; without it the string would stop at
  // "a".
  EXPECT_EQ(ReadWholeFile(dir.Write("f", std::string("a\0b", 3))), Bytes(std::string("a\0b", 3)));
  EXPECT_TRUE(ReadWholeFile(dir.Write("empty", "")).empty());
}

TEST(FileSystem, AFileBeyondTheBoundIsRefusedBeforeItIsRead) {
  TempDir dir;
  // Sparse: the size is there, the blocks are not.
  const std::string large = dir / "large";
  // One byte over the bound of 268435456 is the smallest size that must be refused.
  fs::resize_file(dir.Write("large", ""), MaxInputFileSize + 1);
  EXPECT_EQ(ErrorOf([&] { ReadWholeFile(large); }),
            "Cannot read file " + large + ": larger than 268435456 bytes");
  // Loading a ByteBuffer keeps to the same bound but reports it in its own words, and the buffer
  // stays empty.
  ByteBuffer buf;
  EXPECT_EQ(ErrorOf([&] { buf.LoadFromFile(large.c_str()); }),
            "TBufVx.LoadFromFile. FileName=" + large + " size=268435457 limit=268435456");
  EXPECT_EQ(buf.Len, 0);
}

TEST(FileSystem, AWriteReplacesTheFileKeepingItsPermissionsAndLeavesNoTemporary) {
  TempDir dir;
  const std::string file = dir.Write("game.save", "old");
  ::chmod(file.c_str(), 0604);
  WriteFileAtomically(file, Bytes("new"));
  EXPECT_EQ(Content(file), "new");
  struct stat info;
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  // 0604 is neither the 0600 nor the 0644 that a newly created file commonly gets, so it must have
  // been carried over from the old file. The mask removes the file type bits.
  EXPECT_EQ(info.st_mode & 07777, 0604u);
  EXPECT_TRUE(OtherEntries(dir.Path, {"game.save"}).empty());

  WriteFileAtomically(dir / "fresh", Bytes("x"));
  EXPECT_EQ(Content(dir / "fresh"), "x");
}

// A Unix socket bound at Name, as a server leaves one; the name stays when
// the socket is closed.
bool BindSocket(const std::string& Name) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // sun_path is a fixed array that must also hold the terminating NUL, hence >=. A longer
  // temporary path gives false here instead of a cut name.
  if (Name.size() >= sizeof address.sun_path) {
    return false;
  }
  std::memcpy(address.sun_path, Name.c_str(), Name.size() + 1);
  const int handle = ::socket(AF_UNIX, SOCK_STREAM, 0);
  // bind is tried only on a valid handle, and its result is kept before the handle is closed.
  const bool bound =
      handle >= 0 && ::bind(handle, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(handle);
  return bound;
}

TEST(FileSystem, AWriteRefusesWhatIsNotARegularFileAndReplacesNothing) {
  TempDir dir;
  fs::create_directory(dir.Path / "folder");
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
  ASSERT_TRUE(BindSocket(dir / "socket"));
  fs::create_symlink(dir / "pipe", dir / "link-to-pipe");
  fs::create_symlink("folder", dir / "link-to-folder");
  const std::vector<std::string> names = {"folder", "pipe", "socket", "link-to-pipe",
                                          "link-to-folder"};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    // symlink_status looks at the link itself, not its target. A rename over the link would turn
    // it into a regular file, and the comparison after the write would show it.
    const fs::file_type type = fs::symlink_status(dir / name).type();
    EXPECT_EQ(ErrorOf([&] { WriteFileAtomically(dir / name, Bytes("new")); }),
              (dir / name) + " is not a regular file");
    EXPECT_EQ(fs::symlink_status(dir / name).type(), type);
  }
  EXPECT_TRUE(OtherEntries(dir.Path, names).empty());
  // A temporary file might also have been left inside the folder, reached by its own name or
  // through the link.
  EXPECT_TRUE(fs::is_empty(dir.Path / "folder"));
}

TEST(FileSystem, AWriteThroughALinkReplacesTheFileItLeadsToAndKeepsTheLink) {
  TempDir dir;
  fs::create_directory(dir.Path / "saves");
  const std::string file = dir.Write("saves/game.save", "old");
  ::chmod(file.c_str(), 0640);
  // A chain of links, relative and absolute, from another folder.
  fs::create_symlink("saves/game.save", dir / "relative");
  // This link takes two hops: to "relative", whose own target is then resolved against the folder
  // holding that link, not the working directory.
  fs::create_symlink(dir / "relative", dir / "absolute");
  for (const char* link : {"relative", "absolute"}) {
    SCOPED_TRACE(link);
    const fs::path target = fs::read_symlink(dir / link);
    // The content is the link's name, so the second round cannot pass on what the first one left.
    WriteFileAtomically(dir / link, Bytes(link));
    EXPECT_TRUE(fs::is_symlink(dir / link));
    EXPECT_EQ(fs::read_symlink(dir / link), target);
    EXPECT_EQ(Content(file), link);
    struct stat info;
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    // Both folders are checked for leftovers, the one holding the file and, after the loop, the
    // one holding the links.
    EXPECT_TRUE(OtherEntries(dir.Path / "saves", {"game.save"}).empty());
  }
  EXPECT_TRUE(OtherEntries(dir.Path, {"saves", "relative", "absolute"}).empty());
}

TEST(FileSystem, AWriteToADanglingLinkOrALoopIsRefusedAndCreatesNothing) {
  TempDir dir;
  fs::create_symlink("missing.save", dir / "dangling");
  fs::create_symlink("loop-b", dir / "loop-a");
  fs::create_symlink("loop-a", dir / "loop-b");
  // The link stores just "missing.save"; the message gives it joined to the link's folder.
  EXPECT_EQ(ErrorOf([&] { WriteFileAtomically(dir / "dangling", Bytes("new")); }),
            "Cannot write file " + (dir / "dangling") + ": it is a link to " +
                (dir / "missing.save") + ", which does not exist");
  EXPECT_EQ(ErrorOf([&] { WriteFileAtomically(dir / "loop-a", Bytes("new")); }),
            "Cannot write file " + (dir / "loop-a") + ": Too many levels of symbolic links");
  // "missing.save" is not in the list, so creating the link's target would show up here.
  EXPECT_TRUE(OtherEntries(dir.Path, {"dangling", "loop-a", "loop-b"}).empty());
}

TEST(FileSystem, AWriteKeepsTheOwnerOfTheFileItReplaces) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "only the superuser gives a file another owner";
  }
  TempDir dir;
  const std::string file = dir.Write("game.save", "old");
  // chown takes plain numbers, so no account with these ids has to exist.
  ASSERT_EQ(::chown(file.c_str(), 4321, 8765), 0);
  WriteFileAtomically(file, Bytes("new"));
  struct stat info;
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, 4321u);
  EXPECT_EQ(info.st_gid, 8765u);
  // A new file is the writer's.
  WriteFileAtomically(dir / "fresh", Bytes("x"));
  ASSERT_EQ(::stat((dir / "fresh").c_str(), &info), 0);
  // The test gets this far only as the superuser, so the writer's id is 0.
  EXPECT_EQ(info.st_uid, 0u);
}

TEST(FileSystem, ALinkPlantedWhereTheTemporaryFileOnceWentIsNeverFollowed) {
  TempDir dir;
  const std::string victim = dir.Write("victim", "precious");
  const std::string file = dir.Write("game.save", "old");
  // A write that opened this predictable name would go through the link and overwrite the victim
  // file.
  fs::create_symlink(victim, file + ".new");
  WriteFileAtomically(file, Bytes("new"));
  EXPECT_EQ(Content(file), "new");
  EXPECT_EQ(Content(victim), "precious");
}

TEST(FileSystem, AFailureAtAnyStepLeavesTheOldFileAndNoTemporary) {
  TempDir dir;
  const std::string file = dir.Write("game.save", "old");
  for (const WriteStep step :
       {WriteStep::Open, WriteStep::Write, WriteStep::Flush, WriteStep::Close, WriteStep::Rename}) {
    SCOPED_TRACE(static_cast<int>(step));
    // The fault serves one write only, so it is set again in each round. The same errno at each
    // step must give the same message.
    FailNextWriteAt(step, ENOSPC);
    EXPECT_EQ(ErrorOf([&] { WriteFileAtomically(file, Bytes("new")); }),
              "Cannot write file " + file + ": No space left on device");
    // This holds even for Rename, the last step, when the new content has been written but not yet
    // put in place.
    EXPECT_EQ(Content(file), "old");
    EXPECT_TRUE(OtherEntries(dir.Path, {"game.save"}).empty());
  }
  // The injected fault is spent: the next write goes through.
  WriteFileAtomically(file, Bytes("new"));
  EXPECT_EQ(Content(file), "new");
}

TEST(FileSystem, OnlyOurOwnTemporariesOlderThanADayAreRemoved) {
  TempDir dir;
  const std::string file = dir / "game.save";
  // Sets both the access and the modification time to the given number of seconds ago.
  const auto age = [](const std::string& name, time_t seconds) {
    const time_t when = std::time(nullptr) - seconds;
    const utimbuf times{when, when};
    ::utime(name.c_str(), &times);
  };
  // Old enough, and named after the file being written with an eight-character ending: the one
  // file here that must go.
  age(dir.Write("game.save.new-abcd1234", "stale"), 2 * 24 * 3600);
  age(dir.Write("game.save.new-efgh5678", "a peer's, just begun"), 60);
  // Age alone is not enough: "notours" has seven characters where the removed name has eight.
  age(dir.Write("game.save.new-notours", "another name"), 2 * 24 * 3600);
  // The ending fits, but the name belongs to another file than the one written below.
  age(dir.Write("other.save.new-abcd1234", "another file's"), 2 * 24 * 3600);
  // The cleanup happens as part of an ordinary write, here one whose target does not exist yet.
  WriteFileAtomically(file, Bytes("new"));
  EXPECT_FALSE(fs::exists(dir / "game.save.new-abcd1234"));
  for (const char* kept :
       {"game.save.new-efgh5678", "game.save.new-notours", "other.save.new-abcd1234"}) {
    EXPECT_TRUE(fs::exists(dir / kept)) << kept;
  }
}

TEST(FileSystem, CreatingFoldersNamesTheOneThatCouldNotBeMade) {
  TempDir dir;
  CreateFolders(dir / "a/b/c");
  EXPECT_TRUE(fs::is_directory(dir / "a/b/c"));
  CreateFolders(dir / "a/b/c"); // already there: nothing to do

  const std::string blocker = dir.Write("blocker", "a file");
  // The message names both the folder asked for and the path component that stands in its way.
  EXPECT_EQ(ErrorOf([&] { CreateFolders(blocker + "/data"); }), "Cannot create folder " + blocker +
                                                                    "/data: " + blocker +
                                                                    " exists and is not a folder");
  // Mode 0500, set next, lets the owner list and enter the folder but create nothing in it.
  fs::create_directory(dir / "locked");
  ::chmod((dir / "locked").c_str(), 0500);
  if (::geteuid() != 0) { // root may write anywhere
    // The folder named is "locked/sub", the first that could not be made, not the deeper one asked
    // for.
    EXPECT_EQ(ErrorOf([&] { CreateFolders(dir / "locked/sub/deeper"); }),
              "Cannot create folder " + (dir / "locked/sub") + ": Permission denied");
  }
}
#endif
