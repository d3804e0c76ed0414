#pragma once
// The few calls that differ between operating systems, one implementation
// per system (SystemPosix.cpp, SystemWindows.cpp; a WebAssembly build under
// node takes SystemPosix.cpp and what SystemEmscripten.cpp asks node), so
// that everything else compiles unchanged everywhere. File names are UTF-8
// inside the program; a system that wants another form gets it here, at the
// boundary.
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace System {

// A handle for reading, -1 when closed.
using FileHandle = int;

// Opens an existing regular file for reading. Never waits (a FIFO does not
// hang the open) and refuses folders, devices and pipes: -1 then, with
// NotRegular set, or the C library's error number in Error.
FileHandle OpenForReading(const std::string& FileName, int& Error, bool& NotRegular);
// 0, or -1 with the error in errno (a close can report a failed write).
int Close(FileHandle Handle);
// Up to Count bytes; 0 at the end, -1 on an error (in ErrorCode).
int64_t ReadSome(FileHandle Handle, void* Dest, size_t Count, int& ErrorCode);
// Whence as for lseek: 0 start, 1 current, 2 end. -1 on an error.
int64_t Seek(FileHandle Handle, int64_t Distance, int Whence);
// -1 when the system does not tell.
int64_t SizeOf(FileHandle Handle);

// Which file a handle reads, so another spelling of the same name is
// recognised as the same file.
struct FileIdentity {
  uint64_t Device = 0;
  uint64_t Index = 0;
  bool operator==(const FileIdentity&) const = default;
};
bool IdentityOf(FileHandle Handle, FileIdentity& Identity);

// Whether the name exists at all (file, folder or anything else).
bool Exists(const std::string& FileName);
bool IsFolder(const std::string& Name);
// What stands at a name a file is about to be written to. A symbolic link
// is followed, link by link, to the name it finally leads to: that file is
// the one to replace, so that the link stays.
struct WriteTarget {
  enum class Kind { Missing, Regular, NotRegular, DanglingLink };
  Kind What = Kind::Missing;
  // The name to replace: the one given, or the one its links lead to.
  std::string Name;
  // Of a regular file: its permission bits, and its owner where the system
  // has owners.
  unsigned Mode = 0;
  bool HasOwner = false;
  uint32_t Owner = 0;
  uint32_t Group = 0;
};
// False with the C library's error number in Error when the name cannot be
// looked at (a folder on the way is no folder or may not be read, links
// loop).
bool FindWriteTarget(const std::string& FileName, WriteTarget& Target, int& Error);
// Gives an open file the owner and group of Target as far as this process
// may set them (both as the superuser, the group alone for a member of it);
// otherwise it keeps the writer's.
void TakeOwnerOf(FileHandle Handle, const WriteTarget& Target);

// Creates FileName for writing, failing when anything of that name exists
// (a link is never followed); -1 with the error in errno.
FileHandle CreateExclusive(const std::string& FileName, unsigned Mode);
// The permission bits of an open file (no set-user or set-group bits); 0 or
// -1 with errno. Where the system has no such bits it does nothing.
int SetMode(FileHandle Handle, unsigned Mode);
// Up to Count bytes; -1 with the error in errno.
int64_t WriteSome(FileHandle Handle, const void* Source, size_t Count);
// Written bytes reach the disk before it returns; 0 or -1 with errno.
int FlushToDisk(FileHandle Handle);
// A rename in Folder lasts once this returns (where the system needs it).
void FlushFolder(const std::string& Folder);
// 0 or the C library's error number.
int MakeFolder(const std::string& Name);
// The separators of folders in file names.
bool IsPathSeparator(char c);
int ProcessId();
// The machine's physical memory in bytes; 0 when the system does not tell.
uint64_t PhysicalMemory();

// Puts Source in Target's place in one step, replacing a Target that
// exists. False with the system's reason in Error when it cannot.
bool RenameReplacing(const std::string& Source, const std::string& Target, std::string& Error);

// The folder of the running program with its trailing separator; empty when
// the system does not tell.
std::string ProgramFolder();
// The player's own data folder (autosaves live below it):
// $XDG_DATA_HOME/rozez-adored, ~/.local/share/rozez-adored, or
// %LOCALAPPDATA%\rozez-adored on Windows. Empty when there is no home.
std::filesystem::path UserDataFolder();

// The words for a C library error number, the same on every system
// (strerror's own differ between C libraries).
std::string ErrorText(int Error);

bool IsTerminal(std::FILE* Stream);
// From now on an interrupt from the terminal (Ctrl+C) sets Flag instead of
// ending the program, so that a long search can stop and report; Flag must
// live as long as the program.
void StopOnInterrupt(std::atomic<bool>& Flag);
// The program's arguments after its name, as UTF-8 whatever the system's
// code page.
std::vector<std::string> Arguments(int argc, char** argv);
// Standard streams carry bytes as written (no CR added before LF); a real
// console shows and reads UTF-8.
void UseBinaryStandardStreams();

// A UTF-8 name as a path and back, losing nothing on any system.
std::filesystem::path PathOf(const std::string& Utf8Name);
std::string Utf8Of(const std::filesystem::path& Path);

} // namespace System
