#include "support/FileSystem.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <mutex>
#include <random>
#include <system_error>

#include "support/Exception.h"
#include "support/system/System.h"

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

size_t LastSeparator(const std::string& Name) {
  for (size_t i = Name.size(); i > 0; --i) {
    if (System::IsPathSeparator(Name[i - 1])) {
      return i - 1;
    }
  }
  return std::string::npos;
}

std::string FolderOf(const std::string& Name) {
  const size_t slash = LastSeparator(Name);
  if (slash == std::string::npos) {
    return ".";
  }
  return slash == 0 ? Name.substr(0, 1) : Name.substr(0, slash);
}

std::string BaseOf(const std::string& Name) {
  const size_t slash = LastSeparator(Name);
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
    std::seed_seq seed{device(), device(), static_cast<unsigned>(System::ProcessId()),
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
  namespace fs = std::filesystem;
  // A crowded folder costs a scan of every name: once an hour per target is
  // enough for leftovers a day old (an autosave writes after every turn).
  {
    static std::mutex sweptMutex;
    static std::map<std::string, std::chrono::steady_clock::time_point> swept;
    const auto now = std::chrono::steady_clock::now();
    const std::lock_guard<std::mutex> lock(sweptMutex);
    auto [last, first] = swept.try_emplace(Folder + '\0' + Base, now);
    if (!first && now - last->second < std::chrono::hours(1)) {
      return;
    }
    last->second = now;
  }
  std::error_code error;
  fs::directory_iterator entries(System::PathOf(Folder), error);
  if (error) {
    return;
  }
  const auto dayAgo = fs::file_time_type::clock::now() - std::chrono::hours(24);
  for (const fs::directory_entry& entry : entries) {
    if (!IsOurTemporary(System::Utf8Of(entry.path().filename()), Base)) {
      continue;
    }
    // A link is never followed: only a regular file of that name goes.
    const fs::file_status status = fs::symlink_status(entry.path(), error);
    if (!error && fs::is_regular_file(status)) {
      const fs::file_time_type changed = fs::last_write_time(entry.path(), error);
      if (!error && changed < dayAgo) {
        fs::remove(entry.path(), error);
      }
    }
  }
}

[[noreturn]] void WriteFailed(const std::string& Name, int Error) {
  throw EInOutError("Cannot write file " + Name + ": " + System::ErrorText(Error));
}

// The file a write to Name replaces: Name itself, or the file its link
// leads to. Anything but a regular file (or none) there is refused, before
// anything is created.
System::WriteTarget TargetToReplace(const std::string& Name) {
  System::WriteTarget target;
  int error = 0;
  if (!System::FindWriteTarget(Name, target, error)) {
    WriteFailed(Name, error);
  }
  switch (target.What) {
  case System::WriteTarget::Kind::NotRegular:
    throw EInOutError(Name + " is not a regular file");
  case System::WriteTarget::Kind::DanglingLink:
    throw EInOutError("Cannot write file " + Name + ": it is a link to " + target.Name +
                      ", which does not exist");
  default:
    return target;
  }
}

// The descriptor of a fresh temporary file beside Name, created exclusively
// so that neither a peer's file nor a planted link is ever opened.
int CreateTemporary(const std::string& Name, unsigned Mode, std::string& Temporary) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    Temporary = Name + TemporaryMark + RandomSuffix();
    const int fd = System::CreateExclusive(Temporary, Mode);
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
    const int64_t wrote = System::WriteSome(Descriptor, Data + done, Size - done);
    if (wrote < 0) {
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
  // Never waits: opening a FIFO would otherwise wait for a writer forever.
  const int fd = System::OpenForReading(Name, file.Error, file.NotRegular);
  if (fd < 0) {
    return file;
  }
  const int64_t size = System::SizeOf(fd);
  if (size < 0) {
    file.Error = errno;
    System::Close(fd);
    return file;
  }
  file.Descriptor = fd;
  file.Size = static_cast<uint64_t>(size);
  return file;
}

void CloseFile(OpenedFile& File) {
  System::Close(File.Descriptor);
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
    return std::string("файл не читается (") + System::ErrorText(file.Error) + ")";
  }
}

std::vector<uint8_t> ReadWholeFile(const std::string& Name) {
  OpenedFile file = OpenRegularFile(Name);
  if (!file.Ok()) {
    if (file.NotRegular) {
      throw EInOutError(Name + " is not a regular file");
    }
    throw EInOutError("Cannot open file " + Name + ": " + System::ErrorText(file.Error));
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
    int error = 0;
    const int64_t got =
        System::ReadSome(file.Descriptor, bytes.data() + done, bytes.size() - done, error);
    if (got < 0) {
      CloseFile(file);
      throw EInOutError("Cannot read file " + Name + ": " + System::ErrorText(error));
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
  const System::WriteTarget target = TargetToReplace(Name);
  const std::string& file = target.Name;
  const std::string folder = FolderOf(file);
  RemoveStaleTemporaries(folder, BaseOf(file));

  // The new file keeps the permissions of the one it replaces (never a
  // set-user or set-group bit) and its owner where the writer may set it;
  // a new one gets the usual permissions less the umask.
  const bool replacing = target.What == System::WriteTarget::Kind::Regular;
  const unsigned mode = replacing ? target.Mode : 0666;

  int error = 0;
  std::string temporary;
  const int fd = Injected(WriteStep::Open, error) ? (errno = error, -1)
                                                  : CreateTemporary(file, mode, temporary);
  if (fd < 0) {
    WriteFailed(Name, errno);
  }
  const auto removeTemporary = [&] {
    std::error_code ignored;
    std::filesystem::remove(System::PathOf(temporary), ignored);
  };
  const auto fail = [&](int Error) {
    removeTemporary();
    WriteFailed(Name, Error);
  };
  if (replacing) {
    System::TakeOwnerOf(fd, target);
  }
  if (replacing && System::SetMode(fd, mode) != 0) {
    error = errno;
    System::Close(fd);
    fail(error);
  }
  if (Injected(WriteStep::Write, error) || !WriteAll(fd, Bytes.data(), Bytes.size())) {
    error = error != 0 ? error : errno;
    System::Close(fd);
    fail(error);
  }
  // On the disk before the rename: a power cut then leaves the old file or
  // the new one, never a renamed file whose blocks were not yet written.
  if (Injected(WriteStep::Flush, error) || System::FlushToDisk(fd) != 0) {
    error = error != 0 ? error : errno;
    System::Close(fd);
    fail(error);
  }
  if (System::Close(fd) != 0 || Injected(WriteStep::Close, error)) {
    fail(error != 0 ? error : errno);
  }
  if (Injected(WriteStep::Rename, error)) {
    fail(error);
  }
  std::string reason;
  if (!System::RenameReplacing(temporary, file, reason)) {
    removeTemporary();
    throw EInOutError("Cannot write file " + Name + ": " + reason);
  }
  // The rename itself lasts only once the folder is on the disk.
  System::FlushFolder(folder);
}

void CreateFolders(const std::string& Folder) {
  if (Folder.empty()) {
    return;
  }
  // Parent first, each created alone, so the error names the exact folder.
  std::string path;
  size_t from = 0;
  while (from <= Folder.size()) {
    size_t end = from;
    while (end < Folder.size() && !System::IsPathSeparator(Folder[end])) {
      ++end;
    }
    path = Folder.substr(0, end);
    from = end + 1;
    if (path.empty() || path == "." || path == "..") {
      continue;
    }
    if (System::IsFolder(path)) {
      continue;
    }
    const int error = System::MakeFolder(path);
    if (error == 0) {
      continue;
    }
    // A peer may have made it in the meantime.
    if (error == EEXIST && System::IsFolder(path)) {
      continue;
    }
    if (error == EEXIST) {
      throw EInOutError("Cannot create folder " + Folder + ": " + path +
                        " exists and is not a folder");
    }
    throw EInOutError("Cannot create folder " + path + ": " + System::ErrorText(error));
  }
}

void FailNextWriteAt(WriteStep Step, int Error) {
  FailingStep = Step;
  FailingError = Error;
}
