#include "support/system/System.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace System {

FileHandle OpenForReading(const std::string& FileName, int& Error, bool& NotRegular) {
  Error = 0;
  NotRegular = false;
#ifdef __EMSCRIPTEN__
  // Node opens without O_NONBLOCK, so there a FIFO is refused before the
  // open, which would wait for a writer.
  struct stat before;
  if (::stat(FileName.c_str(), &before) == 0 && !S_ISREG(before.st_mode)) {
    NotRegular = true;
    return -1;
  }
#endif
  // O_NONBLOCK keeps a FIFO from hanging the open; anything but a regular
  // file is refused afterwards.
  const int handle = ::open(FileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (handle < 0) {
    Error = errno;
    return -1;
  }
  struct stat info;
  if (::fstat(handle, &info) != 0) {
    Error = errno;
    ::close(handle);
    return -1;
  }
  if (!S_ISREG(info.st_mode)) {
    NotRegular = true;
    ::close(handle);
    return -1;
  }
  return handle;
}

int Close(FileHandle Handle) {
  return Handle >= 0 ? ::close(Handle) : 0;
}

int64_t ReadSome(FileHandle Handle, void* Dest, size_t Count, int& ErrorCode) {
  // A signal can interrupt the read before any byte arrives (EINTR); that is no failure, so it is
  // tried again. ErrorCode is written only on a real error.
  while (true) {
    const ssize_t got = ::read(Handle, Dest, Count);
    if (got >= 0) {
      return got;
    }
    if (errno != EINTR) {
      ErrorCode = errno;
      return -1;
    }
  }
}

int64_t Seek(FileHandle Handle, int64_t Distance, int Whence) {
  static const int whences[] = {SEEK_SET, SEEK_CUR, SEEK_END};
  // Guards the table index; this -1 leaves errno as it was.
  if (Whence < 0 || Whence > 2) {
    return -1;
  }
  return ::lseek(Handle, static_cast<off_t>(Distance), whences[Whence]);
}

int64_t SizeOf(FileHandle Handle) {
  struct stat info;
  return ::fstat(Handle, &info) == 0 ? static_cast<int64_t>(info.st_size) : -1;
}

bool IdentityOf(FileHandle Handle, FileIdentity& Identity) {
  struct stat info;
  if (::fstat(Handle, &info) != 0) {
    return false;
  }
  // Inode numbers are unique only within one device, so both parts are needed.
  Identity = {static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
  return true;
}

bool Exists(const std::string& FileName) {
  struct stat info;
  return ::stat(FileName.c_str(), &info) == 0;
}

bool IsFolder(const std::string& Name) {
  struct stat info;
  return ::stat(Name.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

namespace {

// As many links in a row as Linux follows itself.
constexpr int MaxLinksFollowed = 40;

// The name a link at LinkName leads to, a relative one taken from the
// link's own folder.
bool LinkDestination(const std::string& LinkName, std::string& Destination, int& Error) {
  std::string text(PATH_MAX, '\0');
  const ssize_t length = ::readlink(LinkName.c_str(), text.data(), text.size());
  if (length < 0) {
    Error = errno;
    return false;
  }
  if (static_cast<size_t>(length) == text.size()) {
    Error = ENAMETOOLONG; // cut: no name of this system is that long
    return false;
  }
  text.resize(static_cast<size_t>(length));
  const size_t slash = LinkName.rfind('/');
  Destination = (!text.empty() && text[0] == '/') || slash == std::string::npos
                    ? text
                    : LinkName.substr(0, slash + 1) + text;
  return true;
}

} // namespace

bool FindWriteTarget(const std::string& FileName, WriteTarget& Target, int& Error) {
  Target = WriteTarget();
  Target.Name = FileName;
  for (int links = 0;; ++links) {
    struct stat info;
    if (::lstat(Target.Name.c_str(), &info) != 0) {
      if (errno != ENOENT) {
        Error = errno;
        return false;
      }
      Target.What = links == 0 ? WriteTarget::Kind::Missing : WriteTarget::Kind::DanglingLink;
      return true;
    }
    if (!S_ISLNK(info.st_mode)) {
      if (!S_ISREG(info.st_mode)) {
        Target.What = WriteTarget::Kind::NotRegular;
        return true;
      }
      Target.What = WriteTarget::Kind::Regular;
      Target.Mode = info.st_mode & 0777;
      Target.HasOwner = true;
      Target.Owner = static_cast<uint32_t>(info.st_uid);
      Target.Group = static_cast<uint32_t>(info.st_gid);
      return true;
    }
    if (links == MaxLinksFollowed) {
      Error = ELOOP;
      return false;
    }
    std::string destination;
    if (!LinkDestination(Target.Name, destination, Error)) {
      return false;
    }
    Target.Name = std::move(destination);
  }
}

void TakeOwnerOf(FileHandle Handle, const WriteTarget& Target) {
  struct stat info;
  if (!Target.HasOwner || ::fstat(Handle, &info) != 0 ||
      (info.st_uid == Target.Owner && info.st_gid == Target.Group)) {
    return;
  }
  // Another owner needs the superuser; a group the writer belongs to does
  // not. What cannot be kept stays the writer's, as a new file would be.
  if (::fchown(Handle, static_cast<uid_t>(Target.Owner), static_cast<gid_t>(Target.Group)) != 0) {
    (void)::fchown(Handle, static_cast<uid_t>(-1), static_cast<gid_t>(Target.Group));
  }
}

FileHandle CreateExclusive(const std::string& FileName, unsigned Mode) {
  // O_CREAT with O_EXCL tests and creates in one step, so two processes cannot both succeed. The
  // umask still cuts Mode: 0666 under umask 022 gives 0644, whereas SetMode is not subject to it.
  return ::open(FileName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                static_cast<mode_t>(Mode));
}

int SetMode(FileHandle Handle, unsigned Mode) {
  return ::fchmod(Handle, static_cast<mode_t>(Mode & 0777));
}

int64_t WriteSome(FileHandle Handle, const void* Source, size_t Count) {
  while (true) {
    const ssize_t wrote = ::write(Handle, Source, Count);
    // The count may be smaller than Count, so the caller has to go on with the rest.
    if (wrote >= 0 || errno != EINTR) {
      return wrote;
    }
  }
}

int FlushToDisk(FileHandle Handle) {
  return ::fsync(Handle);
}

void FlushFolder(const std::string& Folder) {
  // The file is in place by now, so a folder that cannot be flushed is not
  // a failure.
  const int folder = ::open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
}

int MakeFolder(const std::string& Name) {
  return ::mkdir(Name.c_str(), 0777) == 0 ? 0 : errno;
}

bool IsPathSeparator(char c) {
  return c == '/';
}

#ifndef __EMSCRIPTEN__ // SystemEmscripten.cpp asks node
int ProcessId() {
  return static_cast<int>(::getpid());
}
#endif

uint64_t PhysicalMemory() {
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long pageSize = ::sysconf(_SC_PAGESIZE);
  if (pages <= 0 || pageSize <= 0) {
    return 0;
  }
  return static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize);
}

bool RenameReplacing(const std::string& Source, const std::string& Target, std::string& Error) {
  if (std::rename(Source.c_str(), Target.c_str()) == 0) {
    return true;
  }
  Error = std::strerror(errno);
  return false;
}

#ifndef __EMSCRIPTEN__ // SystemEmscripten.cpp asks node
std::string ProgramFolder() {
  char path[PATH_MAX];
  const ssize_t length = ::readlink("/proc/self/exe", path, sizeof(path) - 1);
  if (length <= 0) {
    return std::string();
  }
  const std::string program(path, static_cast<size_t>(length));
  const size_t slash = program.rfind('/');
  return slash == std::string::npos ? std::string() : program.substr(0, slash + 1);
}
#endif

std::filesystem::path UserDataFolder() {
  // Only an absolute XDG_DATA_HOME counts; a relative one is to be ignored.
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data != nullptr && data[0] == '/') {
    return std::filesystem::path(data) / "rozez-adored";
  }
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] == '\0') {
    return {};
  }
  return std::filesystem::path(home) / ".local" / "share" / "rozez-adored";
}

#ifndef __EMSCRIPTEN__ // SystemEmscripten.cpp words them as Linux does
std::string ErrorText(int Error) {
  return std::strerror(Error);
}
#endif

#ifndef __EMSCRIPTEN__ // SystemEmscripten.cpp asks node
bool IsTerminal(std::FILE* Stream) {
  return ::isatty(::fileno(Stream)) != 0;
}
#endif

namespace {
std::atomic<bool>* InterruptFlag = nullptr;

extern "C" void RaiseInterruptFlag(int) {
  // A lock-free store is all a handler may do.
  InterruptFlag->store(true, std::memory_order_relaxed);
}
} // namespace

void StopOnInterrupt(std::atomic<bool>& Flag) {
  InterruptFlag = &Flag;
  struct sigaction action {};
  action.sa_handler = RaiseInterruptFlag;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGINT, &action, nullptr);
}

std::vector<std::string> Arguments(int argc, char** argv) {
  return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>();
}

void UseBinaryStandardStreams() {}

std::filesystem::path PathOf(const std::string& Utf8Name) {
  return std::filesystem::path(Utf8Name);
}

std::string Utf8Of(const std::filesystem::path& Path) {
  return Path.string();
}

} // namespace System
