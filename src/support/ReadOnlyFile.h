#pragma once
// A file handle with a counted open: nested Open calls share one handle,
// which the matching last Close releases. Errors raise Exception with the
// operation and the file name.
#include <cstdint>
#include <string>

class ReadOnlyFile {
public:
  int Handle = -1; // a System::FileHandle, -1 when closed
  int32_t OpenCount = 0;
  std::string FileName;

  ReadOnlyFile() = default;
  ~ReadOnlyFile();
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

  // Closes the handle whatever OpenCount says, forgets the name.
  void Clear();
  void SetFileName(const std::string& Name);
  // Opens the existing file FileName for reading when OpenCount is 0;
  // raises "TFileVx.Open. FileName=<name>" when that fails.
  void Open();
  void Close();
  // Raises "TFileVx.GetSize. FileName=<name>".
  int32_t GetSize();
  // Method: 0 from the start, 1 from the current position, 2 from the end.
  // Returns the new position; raises "TFileVx.SetPointer. FileName=<name>".
  int32_t SetPointer(int32_t Distance, int32_t Method);
  int32_t GetPointer();
  // Reads exactly Count bytes; raises "TFileVx.Read. FileName=<name>
  // kolbyte=<Count> GetLastError=<errno>" on a failed or short read.
  void Read(void* Dest, int32_t Count);
};
