#include "support/ReadOnlyFile.h"

#include <cerrno>
#include <climits>

#include "support/Exception.h"
#include "support/FileSystem.h"
#include "support/system/System.h"

ReadOnlyFile::~ReadOnlyFile() {
  Clear();
}

void ReadOnlyFile::Clear() {
  System::Close(Handle);
  Handle = -1;
  OpenCount = 0;
  FileName.clear();
}

void ReadOnlyFile::SetFileName(const std::string& Name) {
  Clear();
  FileName = Name;
}

void ReadOnlyFile::Open() {
  if (OpenCount == 0) {
    // Read-only: nothing writes through this class, and installed data files
    // are read-only for users. The open never blocks (a FIFO), and anything
    // but a regular file is refused before a byte is read.
    OpenedFile file = OpenRegularFile(FileName);
    if (!file.Ok()) {
      Handle = -1;
      throw Exception("TFileVx.Open. FileName=" + FileName +
                      (file.NotRegular ? " is not a regular file" : ""));
    }
    Handle = file.Descriptor;
  }
  ++OpenCount;
}

void ReadOnlyFile::Close() {
  --OpenCount;
  if (OpenCount > 0) {
    return;
  }
  System::Close(Handle);
  Handle = -1;
  OpenCount = 0;
}

int32_t ReadOnlyFile::GetSize() {
  Open();
  const int64_t size = System::SizeOf(Handle);
  Close();
  // Sizes beyond the 32-bit fields would be cut and the file read only in
  // part, so they are refused rather than loaded truncated.
  if (size < 0 || size > INT32_MAX) {
    throw Exception("TFileVx.GetSize. FileName=" + FileName);
  }
  return static_cast<int32_t>(size);
}

int32_t ReadOnlyFile::SetPointer(int32_t Distance, int32_t Method) {
  const int64_t position = System::Seek(Handle, Distance, Method);
  if (position < 0 || position > INT32_MAX) {
    throw Exception("TFileVx.SetPointer. FileName=" + FileName);
  }
  return static_cast<int32_t>(position);
}

int32_t ReadOnlyFile::GetPointer() {
  return SetPointer(0, 1);
}

void ReadOnlyFile::Read(void* Dest, int32_t Count) {
  const auto fail = [&](int code) {
    throw Exception("TFileVx.Read. FileName=" + FileName + " kolbyte=" + std::to_string(Count) +
                    " GetLastError=" + std::to_string(code));
  };
  if (Count < 0) {
    fail(EINVAL);
  }
  char* dest = static_cast<char*>(Dest);
  size_t done = 0;
  const size_t wanted = static_cast<size_t>(Count);
  while (done < wanted) {
    int error = 0;
    const int64_t got = System::ReadSome(Handle, dest + done, wanted - done, error);
    if (got < 0) {
      fail(error);
    }
    if (got == 0) {
      fail(0); // the file ended early: a short read, no system error
    }
    done += static_cast<size_t>(got);
  }
}
