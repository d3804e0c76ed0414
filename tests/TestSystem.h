#pragma once
// The few system calls the tests make themselves, the same on every system.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif
#ifdef _WIN32
#include <io.h>
#include <process.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace TestSystem {

// Files and folders a test program wrote into the temporary folder; they
// are removed when the program ends, so that runs leave nothing behind.
inline void RemoveAtExit(const std::filesystem::path& Path) {
  static struct Registry {
    std::mutex Guard;
    std::vector<std::filesystem::path> Paths;
    ~Registry() {
      for (const std::filesystem::path& path : Paths) {
        std::error_code error;
        std::filesystem::remove_all(path, error);
      }
    }
  } registry;
  const std::lock_guard<std::mutex> lock(registry.Guard);
  registry.Paths.push_back(Path);
}

#ifdef _WIN32
constexpr bool OnWindows = true;
// Where the player's data folder comes from.
constexpr const char* DataFolderVariable = "LOCALAPPDATA";
#else
constexpr bool OnWindows = false;
constexpr const char* DataFolderVariable = "XDG_DATA_HOME";
#endif

inline int ProcessId() {
#ifdef _WIN32
  return _getpid();
#elif defined(__EMSCRIPTEN__)
  // Emscripten's getpid() is the same in every program.
  return MAIN_THREAD_EM_ASM_INT({ return process.pid; });
#else
  return static_cast<int>(getpid());
#endif
}

// Whether a C library file handle is open.
inline bool HandleIsOpen(int Handle) {
#ifdef _WIN32
  return _get_osfhandle(Handle) != -1;
#else
  return fcntl(Handle, F_GETFD) != -1;
#endif
}

// Whether taking a file's read permission away keeps this process from
// reading it: not for the superuser, and not on Windows, where permissions
// only mark a file read-only.
inline bool PermissionsDenyReading() {
#ifdef _WIN32
  return false;
#else
  return geteuid() != 0;
#endif
}

// Makes a named pipe; there are none in the file system on Windows.
inline bool MakeFifo(const std::string& Name) {
#ifdef _WIN32
  (void)Name;
  return false;
#elif defined(__EMSCRIPTEN__)
  // Under node, mkfifo() makes a plain file; the system's mkfifo makes a
  // real FIFO.
  return MAIN_THREAD_EM_ASM_INT(
             {
               try {
                 require('child_process').execFileSync('mkfifo', [ '-m', '600', UTF8ToString($0) ]);
                 return 1;
               } catch (error) {
                 return 0;
               }
             },
             Name.c_str()) != 0;
#else
  return mkfifo(Name.c_str(), 0600) == 0;
#endif
}

// A new empty folder in the temporary folder, its name starting with Prefix.
inline std::filesystem::path MakeScratchFolder(const std::string& Prefix) {
  std::random_device entropy;
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::filesystem::path folder = base / (Prefix + std::to_string(ProcessId()) + "-" +
                                                 std::to_string(entropy() % 1000000000u));
    std::error_code error;
    if (std::filesystem::create_directory(folder, error)) {
      return folder;
    }
  }
  std::abort();
}

#ifdef _WIN32
inline std::wstring Wide(const std::string& Text) {
  std::wstring wide(Text.size(), L'\0');
  wide.resize(static_cast<size_t>(MultiByteToWideChar(CP_UTF8, 0, Text.data(),
                                                      static_cast<int>(Text.size()), wide.data(),
                                                      static_cast<int>(wide.size()))));
  return wide;
}

#endif

// Sets or, for no value, removes an environment variable of this process.
inline void SetEnvironment(const char* Name, const std::optional<std::string>& Value) {
#ifdef _WIN32
  // Both the C library's copy and the system's, which the program reads.
  _putenv_s(Name, Value ? Value->c_str() : "");
  SetEnvironmentVariableW(Wide(Name).c_str(), Value ? Wide(*Value).c_str() : nullptr);
#else
  if (Value) {
    setenv(Name, Value->c_str(), 1);
  } else {
    unsetenv(Name);
  }
#endif
}

#ifdef _WIN32
// One argument as the C library of the started program splits it again.
inline std::wstring QuoteArgument(const std::wstring& Argument) {
  std::wstring quoted = L"\"";
  size_t backslashes = 0;
  for (const wchar_t c : Argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, L'\\');
  return quoted + L"\"";
}
#endif

// One POSIX shell word holding Text as it is, quotes included.
inline std::string ShellQuote(const std::string& Text) {
  std::string quoted = "'";
  for (const char c : Text) {
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  }
  return quoted + "'";
}

// The words that start one of this build's programs with its arguments. A
// build for another processor puts its emulator first (its words hold no
// spaces): a test runs under the emulator, but what it starts does not.
inline std::vector<std::string> BuiltProgramWords(const std::string& Program,
                                                  const std::vector<std::string>& Arguments) {
  std::vector<std::string> words;
#ifdef ROZEZ_TEST_EMULATOR
  const std::string emulator = ROZEZ_TEST_EMULATOR;
  for (size_t start = 0; start < emulator.size();) {
    const size_t end = std::min(emulator.find(' ', start), emulator.size());
    if (end > start) {
      words.push_back(emulator.substr(start, end - start));
    }
    start = end + 1;
  }
#endif
  words.push_back(Program);
  words.insert(words.end(), Arguments.begin(), Arguments.end());
  return words;
}

// Words as one POSIX shell command.
inline std::string ShellCommand(const std::vector<std::string>& Words) {
  std::string command;
  for (const std::string& word : Words) {
    command += (command.empty() ? "" : " ") + ShellQuote(word);
  }
  return command;
}

// One start of a program and where its streams go.
struct ProgramRun {
  std::string Folder;       // its working directory
  std::string Program;      // without ".exe"
  bool HostProgram = false; // the build machine's own (e.g. "script"): never emulated
  std::vector<std::string> Arguments;
  std::string InputFile; // empty: nothing to read
  std::string OutputFile;
  std::string ErrorFile; // empty: dropped, unless ErrorsToOutput
  bool ErrorsToOutput = false;
  std::vector<std::pair<std::string, std::string>> Environment; // for the program only
};

// Returns the exit status, -1 when the program did not exit by itself or
// could not start.
inline int Run(const ProgramRun& Start) {
#ifdef _WIN32
  std::wstring command = QuoteArgument(Wide(Start.Program));
  for (const std::string& argument : Start.Arguments) {
    command += L" " + QuoteArgument(Wide(argument));
  }
  // This process's environment, the program's own variables replacing
  // those of the same name.
  std::wstring environment;
  if (wchar_t* inherited = GetEnvironmentStringsW()) {
    for (const wchar_t* entry = inherited; *entry != L'\0'; entry += wcslen(entry) + 1) {
      const std::wstring text(entry);
      bool replaced = false;
      for (const auto& variable : Start.Environment) {
        const std::wstring prefix = Wide(variable.first) + L"=";
        replaced = replaced || _wcsnicmp(text.c_str(), prefix.c_str(), prefix.size()) == 0;
      }
      if (!replaced) {
        environment += text + L'\0';
      }
    }
    FreeEnvironmentStringsW(inherited);
  }
  for (const auto& variable : Start.Environment) {
    environment += Wide(variable.first) + L"=" + Wide(variable.second) + L'\0';
  }
  environment += L'\0';
  SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  const auto open = [&](const std::string& Name, DWORD Access, DWORD Disposition) {
    return CreateFileW(Name.empty() ? L"NUL" : Wide(Name).c_str(), Access,
                       FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited, Disposition,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
  };
  PROCESS_INFORMATION process{};
  BOOL started = FALSE;
  // Under Wine on a busy machine a start now and then fails for no reason of
  // the program's: a start that did not happen is tried again.
  for (int attempt = 0; attempt < 3 && !started; ++attempt) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = open(Start.InputFile, GENERIC_READ, OPEN_EXISTING);
    startup.hStdOutput = open(Start.OutputFile, GENERIC_WRITE, CREATE_ALWAYS);
    startup.hStdError = Start.ErrorsToOutput ? startup.hStdOutput
                                             : open(Start.ErrorFile, GENERIC_WRITE, CREATE_ALWAYS);
    started = CreateProcessW(Wide(Start.Program + ".exe").c_str(), command.data(), nullptr, nullptr,
                             TRUE, CREATE_UNICODE_ENVIRONMENT, environment.data(),
                             Wide(Start.Folder).c_str(), &startup, &process);
    CloseHandle(startup.hStdInput);
    CloseHandle(startup.hStdOutput);
    if (!Start.ErrorsToOutput) {
      CloseHandle(startup.hStdError);
    }
    if (!started) {
      Sleep(100);
    }
  }
  if (!started) {
    return -1;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 0;
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  return static_cast<int>(status);
#else
  std::string command = "cd " + ShellQuote(Start.Folder) + " &&";
  for (const auto& variable : Start.Environment) {
    command += " " + variable.first + "=" + ShellQuote(variable.second);
  }
  std::vector<std::string> words{Start.Program};
  words.insert(words.end(), Start.Arguments.begin(), Start.Arguments.end());
  command +=
      " " +
      ShellCommand(Start.HostProgram ? words : BuiltProgramWords(Start.Program, Start.Arguments));
  command +=
      " < " + (Start.InputFile.empty() ? std::string("/dev/null") : ShellQuote(Start.InputFile));
  command += " > " + ShellQuote(Start.OutputFile);
  command += Start.ErrorsToOutput      ? std::string(" 2>&1")
             : Start.ErrorFile.empty() ? std::string(" 2>/dev/null")
                                       : " 2>" + ShellQuote(Start.ErrorFile);
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
}

// Runs Program in Folder with these arguments, nothing on its standard
// input, its standard output into OutputFile and its standard error into
// ErrorFile (dropped when empty).
inline int RunProgram(const std::string& Folder, const std::string& Program,
                      const std::vector<std::string>& Arguments, const std::string& OutputFile,
                      const std::string& ErrorFile = "") {
  ProgramRun run;
  run.Folder = Folder;
  run.Program = Program;
  run.Arguments = Arguments;
  run.OutputFile = OutputFile;
  run.ErrorFile = ErrorFile;
  return Run(run);
}

} // namespace TestSystem
