#pragma once
// Every file a program reads or writes goes through these few calls, so that
// the rules below hold everywhere and can be routed per operating system:
// - reading never blocks and takes only regular files (a FIFO, a device or a
//   folder is refused before any byte is read), and no more than
//   MaxInputFileSize bytes;
// - writing replaces a regular file whole or not at all, even against a
//   second writer, a crash, a power cut or a link planted beside the file,
//   and replaces nothing else.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The largest file any program reads: far beyond any quest, save or message
// text, small enough that a file chosen by mistake cannot take all memory.
constexpr size_t MaxInputFileSize = size_t(256) << 20;

// A file opened for reading: the descriptor and the size it had when opened.
struct OpenedFile {
  int Descriptor = -1;
  uint64_t Size = 0;
  // When the open failed: errno, or 0 with NotRegular set.
  int Error = 0;
  bool NotRegular = false;
  bool Ok() const { return Descriptor >= 0; }
};

// Opens without blocking and checks that Name is a regular file; on failure
// nothing stays open and the result says why.
OpenedFile OpenRegularFile(const std::string& Name);
void CloseFile(OpenedFile& File);

// The whole file as bytes; raises EInOutError naming the file and the reason
// ("… is not a regular file", "… larger than … bytes", the system's text).
std::vector<uint8_t> ReadWholeFile(const std::string& Name);

// Why Name cannot be read, in plain Russian words for the player ("файла
// нет", "нет прав на чтение файла", "это папка, а не файл", ...); empty when
// it opens as a regular file of a size that can be read.
std::string ReadProblemInPlainWords(const std::string& Name);

// Replaces Name whole or not at all: the bytes go to a temporary file of a
// unique name in the same folder, created exclusively (an existing file or
// link of that name is never followed) with the permissions and, where the
// writer may set it, the owner Name has, every write and the close checked,
// flushed to the disk before it is renamed over Name, and the folder flushed
// after. A Name that is a symbolic link stays one: the file it leads to is
// replaced so, in that file's folder. Anything but a regular file at Name (a
// folder, a device, a FIFO, a socket, a link to one of them or to nothing) is
// refused ("… is not a regular file") before anything is created. Temporary
// files of this naming left by a crash more than a day ago are removed.
// Raises EInOutError naming Name and the reason; Name is then untouched and
// no temporary file remains.
void WriteFileAtomically(const std::string& Name, const std::vector<uint8_t>& Bytes);

// Creates Folder and its parents; raises EInOutError naming the folder that
// could not be made and why.
void CreateFolders(const std::string& Folder);

// The steps of WriteFileAtomically, for tests that make one of them fail.
enum class WriteStep { None, Open, Write, Flush, Close, Rename };
// The next WriteFileAtomically fails at Step as if the system had answered
// Error. Tests only.
void FailNextWriteAt(WriteStep Step, int Error);
