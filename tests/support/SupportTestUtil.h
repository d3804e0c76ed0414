#pragma once
// Helpers shared by the support library's tests: a scratch folder, a guard
// for the working directory, the text of a raised error, buffers and
// UTF-16LE bytes made from literals.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "TestSystem.h"

#include "support/ByteBuffer.h"
#include "support/Exception.h"

class TempDir {
public:
  TempDir() : Path(TestSystem::MakeScratchFolder("rozez-")) {}
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(Path, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // Writes bytes to name inside the folder and returns the full path.
  std::string Write(const std::string& name, const std::string& bytes) const {
    const std::string path = (Path / name).string();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
  }
  std::string operator/(const std::string& name) const { return (Path / name).string(); }

  std::filesystem::path Path;
};

// Restores the working directory when the test leaves it.
class CwdGuard {
public:
  explicit CwdGuard(const std::filesystem::path& to) : Saved(std::filesystem::current_path()) {
    std::filesystem::current_path(to);
  }
  ~CwdGuard() { std::filesystem::current_path(Saved); }
  CwdGuard(const CwdGuard&) = delete;
  CwdGuard& operator=(const CwdGuard&) = delete;

private:
  std::filesystem::path Saved;
};

// The message of the Exception that action raises, or "<no error>".
template <class Action> std::string ErrorOf(Action action) {
  try {
    action();
  } catch (const Exception& error) {
    return error.Message();
  }
  return "<no error>";
}

// UTF-16LE bytes of text, with the byte-order mark when asked.
inline std::string Utf16Bytes(const std::u16string& text, bool mark) {
  std::string bytes = mark ? std::string("\xFF\xFE") : std::string();
  for (char16_t unit : text) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  return bytes;
}

inline void FillBuf(ByteBuffer& buf, const std::string& bytes) {
  buf.Clear();
  buf.SetLength(static_cast<int32_t>(bytes.size()));
  if (!bytes.empty()) {
    std::memcpy(buf.Data, bytes.data(), bytes.size());
  }
}
