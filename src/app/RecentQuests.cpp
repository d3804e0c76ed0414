/*
 * Keeps an ordered list of file names without empty names or repeats and no longer than MaxQuests.
 * Assign and Add hold to those rules as names come in, while presence on disk is tested only when
 * Files is called, so a missing file can take up a place until then.
 */
#include "app/RecentQuests.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "support/system/System.h"

RecentQuests::RecentQuests(std::function<bool(const std::string&)> Exists)
    : Exists(std::move(Exists)) {}

bool RecentQuests::DefaultExists(const std::string& FileName) {
  std::error_code error;
  // With the error_code overload a failed lookup gives false instead of throwing, so such a file
  // counts as missing.
  return std::filesystem::is_regular_file(System::PathOf(FileName), error);
}

void RecentQuests::Assign(const std::vector<std::string>& Stored) {
  Quests.clear();
  for (const std::string& name : Stored) {
    if (Quests.size() == MaxQuests) {
      break;
    }
    if (!name.empty() && std::find(Quests.begin(), Quests.end(), name) == Quests.end()) {
      Quests.push_back(name);
    }
  }
}

void RecentQuests::Add(const std::string& FileName) {
  if (FileName.empty()) {
    return;
  }
  // Removing first turns a repeat into a move: adding B to A, B, C gives B, A, C, still three
  // names.
  Remove(FileName);
  Quests.insert(Quests.begin(), FileName);
  if (Quests.size() > MaxQuests) {
    Quests.resize(MaxQuests);
  }
}

void RecentQuests::Remove(const std::string& FileName) {
  Quests.erase(std::remove(Quests.begin(), Quests.end(), FileName), Quests.end());
}

const std::vector<std::string>& RecentQuests::Files() {
  DropMissing();
  return Quests;
}

void RecentQuests::DropMissing() {
  Quests.erase(std::remove_if(Quests.begin(), Quests.end(),
                              [this](const std::string& name) { return !Exists(name); }),
               Quests.end());
}
