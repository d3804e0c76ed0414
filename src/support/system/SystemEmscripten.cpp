// The calls that differ under node (a WebAssembly build made with
// emscripten): the rest is SystemPosix.cpp, whose files are node's real
// ones. Node answers these itself; they run on node's main thread, where
// its modules live (the program's own main runs on a thread of its own).
#include "support/system/System.h"

#include <cerrno>
#include <cstring>
#include <emscripten.h>
#include <utility>

namespace System {

std::string ErrorText(int Error) {
  // Emscripten's C library words some errors otherwise than Linux's; those
  // that files and folders can meet are said as there.
  static const std::pair<int, const char*> linuxWords[] = {
      {EIO, "Input/output error"},
      {ENOMEM, "Cannot allocate memory"},
      {EBUSY, "Device or resource busy"},
      {EMFILE, "Too many open files"},
      {ENAMETOOLONG, "File name too long"},
      {ELOOP, "Too many levels of symbolic links"},
      {EDQUOT, "Disk quota exceeded"},
      {EXDEV, "Invalid cross-device link"},
      {ESPIPE, "Illegal seek"},
      {ENOTTY, "Inappropriate ioctl for device"},
      {ENOTSUP, "Operation not supported"},
      {EOVERFLOW, "Value too large for defined data type"},
      {ETIMEDOUT, "Connection timed out"},
      {EILSEQ, "Invalid or incomplete multibyte or wide character"},
  };
  for (const auto& [number, words] : linuxWords) {
    if (number == Error) {
      return words;
    }
  }
  return std::strerror(Error);
}

int ProcessId() {
  // Emscripten's getpid() is the same for every process.
  return MAIN_THREAD_EM_ASM_INT({ return process.pid; });
}

std::string ProgramFolder() {
  // The program is the script node was given (beside its .wasm file), not
  // node itself, which /proc/self/exe would name.
  std::string folder(4096, '\0');
  const int length = MAIN_THREAD_EM_ASM_INT(
      {
        try {
          const path = require('path');
          const folder = path.dirname(require('fs').realpathSync(process.argv[1])) + path.sep;
          return lengthBytesUTF8(folder) < $1 ? stringToUTF8(folder, $0, $1) : 0;
        } catch (error) {
          return 0;
        }
      },
      folder.data(), static_cast<int>(folder.size()));
  folder.resize(length > 0 ? static_cast<size_t>(length) : 0);
  return folder;
}

bool IsTerminal(std::FILE* Stream) {
  // Emscripten's isatty() says yes to every standard stream; only node
  // knows what they are. Its descriptors 0 to 2 are the program's own.
  const int handle = ::fileno(Stream);
  return handle >= 0 && handle <= 2 &&
         MAIN_THREAD_EM_ASM_INT({ return require('tty').isatty($0) ? 1 : 0; }, handle) != 0;
}

} // namespace System
