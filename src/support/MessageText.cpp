#include "support/MessageText.h"

#include <climits>
#include <sys/stat.h>
#include <unistd.h>

#include "support/Exception.h"

TBlockParVx* MessageTexts = nullptr;

namespace {

const char* const MessageTextsName = "messages_cfg.txt";

bool FileExists(const std::string& name) {
  struct stat info;
  return ::stat(name.c_str(), &info) == 0;
}

// The folder of the running program, with its trailing slash; empty when the
// system does not tell.
std::string ProgramFolder() {
  char path[PATH_MAX];
  const ssize_t length = ::readlink("/proc/self/exe", path, sizeof(path) - 1);
  if (length <= 0) {
    return std::string();
  }
  const std::string program(path, static_cast<size_t>(length));
  const size_t slash = program.rfind('/');
  return slash == std::string::npos ? std::string() : program.substr(0, slash + 1);
}

} // namespace

void LoadMessageTextsFrom(const std::string& FileName) {
  if (MessageTexts == nullptr) {
    MessageTexts = new TBlockParVx;
  }
  TBlockParVx loaded;
  loaded.LoadFromFile(FileName.c_str(), false);
  // Hand the loaded entries over to the one global object.
  MessageTexts->Clear();
  MessageTexts->First = loaded.First;
  MessageTexts->Last = loaded.Last;
  loaded.First = nullptr;
  loaded.Last = nullptr;
  for (TBlockParElVx* entry = MessageTexts->First; entry != nullptr; entry = entry->Next) {
    entry->Owner = MessageTexts;
  }
}

void LoadMessageTextsFirstOf(const std::vector<std::string>& FileNames) {
  for (const std::string& name : FileNames) {
    if (FileExists(name)) {
      LoadMessageTextsFrom(name);
      return;
    }
  }
  throw Exception("TFileVx.Open. FileName=" + (FileNames.empty() ? std::string() : FileNames[0]));
}

void LoadMessageTexts() {
  // The working directory comes first; then beside the program (a build
  // folder), then the shared data folder of an installed player, for starts
  // from a desktop menu.
  std::vector<std::string> names{MessageTextsName};
  const std::string folder = ProgramFolder();
  if (!folder.empty()) {
    names.push_back(folder + MessageTextsName);
    names.push_back(folder + "../share/rozez-adored/" + MessageTextsName);
  }
  LoadMessageTextsFirstOf(names);
}
