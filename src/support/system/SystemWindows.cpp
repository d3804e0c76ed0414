/*
 * Carries out the program's file, process, console and command line calls on Windows. Text is
 * UTF-8 at the interface: Wide turns names into UTF-16 before a system call, and Utf8 turns
 * results back. File handles are C library descriptors, so their failures are reported through
 * errno, while direct Win32 calls report through GetLastError. The only state kept between calls
 * is the pointer to the interrupt flag, set by StopOnInterrupt and used by the console handler.
 */
#include "support/system/System.h"

#include <cerrno>
#include <cstring>
#include <direct.h>
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#include <windows.h>

#include <shellapi.h>

namespace System {

namespace {

std::wstring Wide(const std::string& text) {
  if (text.empty()) {
    // MultiByteToWideChar treats a length of zero as an error, so empty text never reaches it.
    return std::wstring();
  }
  // The first call only measures. The length is passed explicitly, so no terminator is counted:
  // the 4 bytes of "да" give a size of 2.
  const int size =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
  return wide;
}

// The length counts UTF-16 units, not bytes, and the text needs no terminator.
std::string Utf8(const wchar_t* text, size_t length) {
  if (length == 0) {
    return std::string();
  }
  const int size =
      WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), out.data(), size, nullptr,
                      nullptr);
  return out;
}

std::string Utf8(const std::wstring& text) {
  return Utf8(text.data(), text.size());
}

std::string ErrorText(DWORD code) {
  wchar_t* buffer = nullptr;
  // With ALLOCATE_BUFFER the system allocates the text and stores its address in buffer, hence the
  // cast and the LocalFree below. If no message is found, buffer stays null and the result
  // becomes, for code 5, "error 5".
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::string text = buffer != nullptr ? Utf8(buffer, length) : std::string();
  LocalFree(buffer);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
    text.pop_back();
  }
  return text.empty() ? "error " + std::to_string(code) : text;
}

std::wstring Environment(const wchar_t* name) {
  // The measuring call counts the terminator and the second call does not: a value of 4 characters
  // gives size 5, then length 4. A length not below size means the value grew in between, and the
  // result is then empty, as for an unset variable.
  const DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
  if (size == 0) {
    return std::wstring();
  }
  std::wstring value(size, L'\0');
  const DWORD length = GetEnvironmentVariableW(name, value.data(), size);
  value.resize(length < size ? length : 0);
  return value;
}

} // namespace

// Returns -1 on failure. Callers must look at both results: a folder sets Error and NotRegular,
// while something that opens but is no regular file sets NotRegular and leaves Error at 0.
FileHandle OpenForReading(const std::string& FileName, int& Error, bool& NotRegular) {
  Error = 0;
  NotRegular = false;
  const std::wstring name = Wide(FileName);
  // Binary mode keeps line ends and Ctrl+Z bytes as they are; without _O_NOINHERIT, started
  // programs could inherit the handle.
  const int handle = ::_wopen(name.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
  if (handle < 0) {
    Error = errno;
    // A folder cannot be opened here at all; it is still "not regular".
    const DWORD attributes = GetFileAttributesW(name.c_str());
    NotRegular = !FileName.empty() && attributes != INVALID_FILE_ATTRIBUTES &&
                 (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    return -1;
  }
  struct _stat64 info;
  if (::_fstat64(handle, &info) != 0) {
    // Saved first, because _close may change errno.
    Error = errno;
    ::_close(handle);
    return -1;
  }
  if ((info.st_mode & _S_IFMT) != _S_IFREG) {
    NotRegular = true;
    ::_close(handle);
    return -1;
  }
  return handle;
}

// A negative handle counts as closed already, so the result of a failed open can be passed here.
int Close(FileHandle Handle) {
  return Handle >= 0 ? ::_close(Handle) : 0;
}

int64_t ReadSome(FileHandle Handle, void* Dest, size_t Count, int& ErrorCode) {
  // _read returns an int, so one call is capped at 1 GiB: a Count of 3 GiB reads 1 GiB at most.
  // Callers must loop until they have enough or get 0, the end of the file.
  const unsigned chunk = Count > 0x40000000u ? 0x40000000u : static_cast<unsigned>(Count);
  const int got = ::_read(Handle, Dest, chunk);
  if (got < 0) {
    ErrorCode = errno;
  }
  return got;
}

int64_t Seek(FileHandle Handle, int64_t Distance, int Whence) {
  static const int whences[] = {SEEK_SET, SEEK_CUR, SEEK_END};
  // Whence indexes the table (0 start, 1 current position, 2 end), so it is checked first; this
  // failure does not set errno.
  if (Whence < 0 || Whence > 2) {
    return -1;
  }
  return ::_lseeki64(Handle, Distance, whences[Whence]);
}

int64_t SizeOf(FileHandle Handle) {
  struct _stat64 info;
  return ::_fstat64(Handle, &info) == 0 ? static_cast<int64_t>(info.st_size) : -1;
}

bool IdentityOf(FileHandle Handle, FileIdentity& Identity) {
  // The C library's inode number is always 0 here; the volume and the
  // file index name the file.
  const auto file = reinterpret_cast<HANDLE>(::_get_osfhandle(Handle));
  BY_HANDLE_FILE_INFORMATION info;
  if (file == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(file, &info)) {
    return false;
  }
  // The cast comes before the shift because a DWORD has only 32 bits: high 1 and low 2 make
  // 0x100000002. Identity is left alone when the call fails.
  Identity = {info.dwVolumeSerialNumber,
              (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
  return true;
}

bool Exists(const std::string& FileName) {
  // Folders count as existing too.
  return GetFileAttributesW(Wide(FileName).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool IsFolder(const std::string& Name) {
  const DWORD attributes = GetFileAttributesW(Wide(Name).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// True means that Target describes what is there, even if it cannot be written. For a missing file
// What keeps its default value. False comes with Error set.
bool FindWriteTarget(const std::string& FileName, WriteTarget& Target, int& Error) {
  Target = WriteTarget();
  Target.Name = FileName;
  const std::wstring name = Wide(FileName);
  const DWORD attributes = GetFileAttributesW(name.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD code = GetLastError();
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) {
      return true; // the create that follows tells a missing folder
    }
    // Translated to errno values, as the other functions here report; a sharing violation, for
    // instance, becomes EIO.
    Error = code == ERROR_ACCESS_DENIED ? EACCES : EIO;
    return false;
  }
  // Links and other reparse points are not followed here: refused, as
  // folders and devices are.
  struct _stat64 info;
  if ((attributes &
       (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) != 0 ||
      ::_wstat64(name.c_str(), &info) != 0 || (info.st_mode & _S_IFMT) != _S_IFREG) {
    Target.What = WriteTarget::Kind::NotRegular;
    return true;
  }
  Target.What = WriteTarget::Kind::Regular;
  // Drops the file type bits and keeps the permissions: 0100666 becomes 0666.
  Target.Mode = info.st_mode & 0777;
  return true;
}

void TakeOwnerOf(FileHandle, const WriteTarget&) {
  // A new file takes the folder's permissions here.
}

FileHandle CreateExclusive(const std::string& FileName, unsigned Mode) {
  (void)Mode; // the folder's permissions decide here
  // With _O_EXCL an existing file makes this fail with -1 and EEXIST instead of being opened.
  // Leaving out _S_IWRITE would create a read-only file.
  return ::_wopen(Wide(FileName).c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                  _S_IREAD | _S_IWRITE);
}

int SetMode(FileHandle, unsigned) {
  return 0;
}

int64_t WriteSome(FileHandle Handle, const void* Source, size_t Count) {
  // Capped as in ReadSome; fewer bytes than asked may be written, so callers must continue from
  // the returned count.
  const unsigned chunk = Count > 0x40000000u ? 0x40000000u : static_cast<unsigned>(Count);
  return ::_write(Handle, Source, chunk);
}

int FlushToDisk(FileHandle Handle) {
  return ::_commit(Handle);
}

void FlushFolder(const std::string&) {
  // The rename was written through (MOVEFILE_WRITE_THROUGH).
}

int MakeFolder(const std::string& Name) {
  return ::_wmkdir(Wide(Name).c_str()) == 0 ? 0 : errno;
}

bool IsPathSeparator(char c) {
  return c == '\\' || c == '/';
}

int ProcessId() {
  return ::_getpid();
}

uint64_t PhysicalMemory() {
  MEMORYSTATUSEX status{};
  // The call fails unless the structure's size is filled in beforehand. A result of 0 means the
  // amount is unknown.
  status.dwLength = sizeof(status);
  return GlobalMemoryStatusEx(&status) ? status.ullTotalPhys : 0;
}

// Both names must be on one volume, since copying is not allowed as a substitute. Error is written
// only on failure.
bool RenameReplacing(const std::string& Source, const std::string& Target, std::string& Error) {
  // A plain rename refuses to replace an existing file here.
  if (MoveFileExW(Wide(Source).c_str(), Wide(Target).c_str(),
                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return true;
  }
  Error = ErrorText(GetLastError());
  return false;
}

std::string ProgramFolder() {
  std::wstring path(32768, L'\0');
  const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
  // A path that does not fit is cut off and the buffer's size returned, so that value is a failure
  // too.
  if (length == 0 || length >= path.size()) {
    return std::string();
  }
  path.resize(length);
  const size_t slash = path.find_last_of(L"\\/");
  // The separator stays: "C:\games\a.exe" gives "C:\games\".
  return slash == std::wstring::npos ? std::string() : Utf8(path.substr(0, slash + 1));
}

std::filesystem::path UserDataFolder() {
  const std::filesystem::path base(Environment(L"LOCALAPPDATA"));
  // A relative value would make the folder depend on the current directory, so it is refused like
  // an unset one.
  if (base.empty() || !base.is_absolute()) {
    return {};
  }
  return base / L"rozez-adored";
}

// Takes an errno value, while the DWORD overload takes a GetLastError code; the argument's type
// alone decides which table is used.
std::string ErrorText(int Error) {
  return std::strerror(Error);
}

bool IsTerminal(std::FILE* Stream) {
  return ::_isatty(::_fileno(Stream)) != 0;
}

namespace {
std::atomic<bool>* InterruptFlag = nullptr;

// The system calls this on a thread of its own, hence the atomic flag. TRUE keeps the default
// handler from ending the process; other events are passed on.
BOOL WINAPI RaiseInterruptFlag(DWORD Event) {
  if (Event != CTRL_C_EVENT && Event != CTRL_BREAK_EVENT) {
    return FALSE;
  }
  InterruptFlag->store(true, std::memory_order_relaxed);
  return TRUE;
}
} // namespace

void StopOnInterrupt(std::atomic<bool>& Flag) {
  // Set before the handler is registered, so the handler never finds a null pointer. Flag must
  // outlive any later interrupt.
  InterruptFlag = &Flag;
  SetConsoleCtrlHandler(RaiseInterruptFlag, TRUE);
}

std::vector<std::string> Arguments(int argc, char** argv) {
  // The C library's argv went through the ANSI code page, which loses every
  // letter outside it; the wide command line keeps them.
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) {
    return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>();
  }
  std::vector<std::string> arguments;
  // Starts at 1 to leave out the program's name, as the fallback above does.
  for (int i = 1; i < count; ++i) {
    arguments.push_back(Utf8(wide[i], wcslen(wide[i])));
  }
  // The array and its strings are one block, freed together.
  LocalFree(wide);
  return arguments;
}

void UseBinaryStandardStreams() {
  ::_setmode(::_fileno(stdin), _O_BINARY);
  ::_setmode(::_fileno(stdout), _O_BINARY);
  ::_setmode(::_fileno(stderr), _O_BINARY);
  // The output code page belongs to the console, not to a stream, so one terminal among the two is
  // enough; redirected output leaves it alone.
  if (IsTerminal(stdout) || IsTerminal(stderr)) {
    SetConsoleOutputCP(CP_UTF8);
  }
  if (IsTerminal(stdin)) {
    SetConsoleCP(CP_UTF8);
  }
}

std::filesystem::path PathOf(const std::string& Utf8Name) {
  // Widened first, because a path built from a narrow string would be read in the ANSI code page.
  return std::filesystem::path(Wide(Utf8Name));
}

std::string Utf8Of(const std::filesystem::path& Path) {
  return Utf8(Path.native());
}

} // namespace System
