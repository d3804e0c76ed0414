#include "support/MessageText.h"

#include "support/Exception.h"
#include "support/system/System.h"

TextTree* MessageTexts = nullptr;

namespace {

const char* const MessageTextsName = "messages_cfg.txt";

} // namespace

void LoadMessageTextsFrom(const std::string& FileName) {
  if (MessageTexts == nullptr) {
    MessageTexts = new TextTree;
  }
  TextTree loaded;
  loaded.LoadFromFile(FileName.c_str(), false);
  // Hand the loaded entries over to the one global object.
  MessageTexts->Clear();
  MessageTexts->First = loaded.First;
  MessageTexts->Last = loaded.Last;
  loaded.First = nullptr;
  loaded.Last = nullptr;
  for (TextTreeNode* entry = MessageTexts->First; entry != nullptr; entry = entry->Next) {
    entry->Owner = MessageTexts;
  }
}

void LoadMessageTextsFirstOf(const std::vector<std::string>& FileNames) {
  for (const std::string& name : FileNames) {
    if (System::Exists(name)) {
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
  const std::string folder = System::ProgramFolder();
  if (!folder.empty()) {
    names.push_back(folder + MessageTextsName);
    names.push_back(folder + "../share/rozez-adored/" + MessageTextsName);
  }
  LoadMessageTextsFirstOf(names);
}
