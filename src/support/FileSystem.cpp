#include "support/FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <random>

#include "support/Exception.h"

namespace {

WriteStep FailingStep = WriteStep::None;
int FailingError = 0;

// True once: the step a test asked to fail has been reached.
bool Injected(WriteStep Step, int& Error) {
  if (FailingStep != Step) {
    return false;
  }
  FailingStep = WriteStep::None;
  Error = FailingError;
  return true;
}

std::string FolderOf(const std::string& Name) {
  const size_t slash = Name.rfind('/');
  if (slash == std::string::npos) {
    return ".";
  }
  return slash == 0 ? "/" : Name.substr(0, slash);
}

std::string BaseOf(const std::string& Name) {
  const size_t slash = Name.rfind('/');
  return slash == std::string::npos ? Name : Name.substr(slash + 1);
}

// Temporary files are "<name>.new-" followed by eight letters or digits.
constexpr const char* TemporaryMark = ".new-";
constexpr size_t TemporarySuffixLength = 8;

std::string RandomSuffix() {
  static const char Letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  // Seeded per process from the system's entropy and the process id, so
  // that writers in several processes do not walk the same names.
  thread_local std::mt19937_64 generator = [] {
    std::random_device device;
    std::seed_seq seed{device(), device(), static_cast<unsigned>(::getpid()),
                       static_cast<unsigned>(std::time(nullptr))};
    return std::mt19937_64(seed);
  }();
  std::string suffix(TemporarySuffixLength, 'a');
  for (char& c : suffix) {
    c = Letters[generator() % (sizeof Letters - 1)];
  }
  return suffix;
}

bool IsOurTemporary(const std::string& Entry, const std::string& Base) {
  const std::string prefix = Base + TemporaryMark;
  if (Entry.size() != prefix.size() + TemporarySuffixLength ||
      Entry.compare(0, prefix.size(), prefix) != 0) {
    return false;
  }
  for (size_t i = prefix.size(); i < Entry.size(); ++i) {
    const char c = Entry[i];
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) {
      return false;
    }
  }
  return true;
}

// A writer killed between creating and renaming its temporary file leaves
// it behind; one a day old belongs to no writer still running.
void RemoveStaleTemporaries(const std::string& Folder, const std::string& Base) {
  DIR* dir = ::opendir(Folder.c_str());
  if (dir == nullptr) {
    return;
  }
  const time_t dayAgo = std::time(nullptr) - 24 * 60 * 60;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string entryName = entry->d_name;
    if (!IsOurTemporary(entryName, Base)) {
      continue;
    }
    struct stat info;
    if (::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(info.st_mode) && info.st_mtime < dayAgo) {
      ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
  }
  ::closedir(dir);
}

[[noreturn]] void WriteFailed(const std::string& Name, int Error) {
  throw EInOutError("Cannot write file " + Name + ": " + std::strerror(Error));
}

// The descriptor of a fresh temporary file beside Name, created exclusively
// so that neither a peer's file nor a planted link is ever opened.
int CreateTemporary(const std::string& Name, mode_t Mode, std::string& Temporary) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    Temporary = Name + TemporaryMark + RandomSuffix();
    const int fd =
        ::open(Temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, Mode);
    if (fd >= 0 || errno != EEXIST) {
      return fd;
    }
  }
  errno = EEXIST;
  return -1;
}

bool WriteAll(int Descriptor, const uint8_t* Data, size_t Size) {
  size_t done = 0;
  while (done < Size) {
    const ssize_t wrote = ::write(Descriptor, Data + done, Size - done);
    if (wrote < 0) {
      if (errno == EINTR) {
        continue;
      }
      return false;
    }
    if (wrote == 0) {
      errno = EIO;
      return false;
    }
    done += static_cast<size_t>(wrote);
  }
  return true;
}

} // namespace

OpenedFile OpenRegularFile(const std::string& Name) {
  OpenedFile file;
  // O_NONBLOCK: opening a FIFO would otherwise wait for a writer forever.
  const int fd = ::open(Name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    file.Error = errno;
    return file;
  }
  struct stat info;
  if (::fstat(fd, &info) != 0) {
    file.Error = errno;
    ::close(fd);
    return file;
  }
  if (!S_ISREG(info.st_mode)) {
    file.NotRegular = true;
    ::close(fd);
    return file;
  }
  file.Descriptor = fd;
  file.Size = static_cast<uint64_t>(info.st_size);
  return file;
}

void CloseFile(OpenedFile& File) {
  if (File.Descriptor >= 0) {
    ::close(File.Descriptor);
  }
  File.Descriptor = -1;
}

std::string ReadProblemInPlainWords(const std::string& Name) {
  OpenedFile file = OpenRegularFile(Name);
  if (file.Ok()) {
    const bool tooLarge = file.Size > MaxInputFileSize;
    CloseFile(file);
    return tooLarge ? "файл слишком большой" : "";
  }
  if (file.NotRegular) {
    std::error_code error;
    return std::filesystem::is_directory(Name, error) ? "это папка, а не файл"
                                                      : "это не обычный файл";
  }
  switch (file.Error) {
  case ENOENT:
  case ENOTDIR:
    return "файла нет";
  case EACCES:
  case EPERM:
    return "нет прав на чтение файла";
  default:
    return std::string("файл не читается (") + std::strerror(file.Error) + ")";
  }
}

std::vector<uint8_t> ReadWholeFile(const std::string& Name) {
  OpenedFile file = OpenRegularFile(Name);
  if (!file.Ok()) {
    if (file.NotRegular) {
      throw EInOutError(Name + " is not a regular file");
    }
    throw EInOutError("Cannot open file " + Name + ": " + std::strerror(file.Error));
  }
  const auto tooLarge = [&] {
    CloseFile(file);
    throw EInOutError("Cannot read file " + Name + ": larger than " +
                      std::to_string(MaxInputFileSize) + " bytes");
  };
  if (file.Size > MaxInputFileSize) {
    tooLarge();
  }
  // Read straight into the result; a file that grows meanwhile is read on
  // up to the bound, one that shrinks ends early.
  std::vector<uint8_t> bytes(static_cast<size_t>(file.Size) + 1);
  size_t done = 0;
  while (true) {
    if (done == bytes.size()) {
      if (bytes.size() > MaxInputFileSize) {
        tooLarge();
      }
      bytes.resize(std::min(bytes.size() * 2, MaxInputFileSize + 1));
    }
    const ssize_t got = ::read(file.Descriptor, bytes.data() + done, bytes.size() - done);
    if (got < 0) {
      if (errno == EINTR) {
        continue;
      }
      const int error = errno;
      CloseFile(file);
      throw EInOutError("Cannot read file " + Name + ": " + std::strerror(error));
    }
    if (got == 0) {
      break;
    }
    done += static_cast<size_t>(got);
  }
  CloseFile(file);
  if (done > MaxInputFileSize) {
    tooLarge();
  }
  bytes.resize(done);
  return bytes;
}

void WriteFileAtomically(const std::string& Name, const std::vector<uint8_t>& Bytes) {
  const std::string folder = FolderOf(Name);
  RemoveStaleTemporaries(folder, BaseOf(Name));

  // The new file keeps the permissions of the one it replaces (never a
  // set-user or set-group bit); a new one gets the usual ones less the umask.
  mode_t mode = 0666;
  bool keepMode = false;
  struct stat target;
  if (::stat(Name.c_str(), &target) == 0 && S_ISREG(target.st_mode)) {
    mode = target.st_mode & 0777;
    keepMode = true;
  }

  int error = 0;
  std::string temporary;
  const int fd = Injected(WriteStep::Open, error) ? (errno = error, -1)
                                                  : CreateTemporary(Name, mode, temporary);
  if (fd < 0) {
    WriteFailed(Name, errno);
  }
  const auto fail = [&](int Error) {
    ::unlink(temporary.c_str());
    WriteFailed(Name, Error);
  };
  if (keepMode && ::fchmod(fd, mode) != 0) {
    error = errno;
    ::close(fd);
    fail(error);
  }
  if (Injected(WriteStep::Write, error) || !WriteAll(fd, Bytes.data(), Bytes.size())) {
    error = error != 0 ? error : errno;
    ::close(fd);
    fail(error);
  }
  // On the disk before the rename: a power cut then leaves the old file or
  // the new one, never a renamed file whose blocks were not yet written.
  if (Injected(WriteStep::Flush, error) || ::fsync(fd) != 0) {
    error = error != 0 ? error : errno;
    ::close(fd);
    fail(error);
  }
  if (::close(fd) != 0 || Injected(WriteStep::Close, error)) {
    fail(error != 0 ? error : errno);
  }
  if (Injected(WriteStep::Rename, error) || ::rename(temporary.c_str(), Name.c_str()) != 0) {
    fail(error != 0 ? error : errno);
  }
  // The rename itself lasts only once the folder is on the disk. The file is
  // in place by now, so a folder that cannot be flushed is not a failure.
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

void CreateFolders(const std::string& Folder) {
  if (Folder.empty()) {
    return;
  }
  // Parent first, each created alone, so the error names the exact folder.
  std::string path;
  size_t from = 0;
  while (from <= Folder.size()) {
    const size_t slash = Folder.find('/', from);
    const size_t end = slash == std::string::npos ? Folder.size() : slash;
    path = Folder.substr(0, end);
    from = end + 1;
    if (path.empty() || path == "." || path == "..") {
      continue;
    }
    struct stat info;
    if (::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
      continue;
    }
    if (::mkdir(path.c_str(), 0777) == 0) {
      continue;
    }
    const int error = errno;
    // A peer may have made it in the meantime.
    if (error == EEXIST && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
      continue;
    }
    if (error == EEXIST) {
      throw EInOutError("Cannot create folder " + Folder + ": " + path +
                        " exists and is not a folder");
    }
    throw EInOutError("Cannot create folder " + path + ": " + std::strerror(error));
  }
}

void FailNextWriteAt(WriteStep Step, int Error) {
  FailingStep = Step;
  FailingError = Error;
}
