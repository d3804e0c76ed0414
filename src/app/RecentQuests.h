#pragma once
// The quests opened lately, most recent first, at most eight. Storage is the
// caller's (the desktop player keeps them in its settings); this is the list
// logic only, so that it is tested without a window.
#include <functional>
#include <string>
#include <vector>

class RecentQuests {
public:
  static constexpr size_t MaxQuests = 8;

  // Exists answers whether a file is still there; files that are not are
  // dropped whenever the list is read.
  explicit RecentQuests(std::function<bool(const std::string&)> Exists = DefaultExists);

  // Takes a stored list as it was saved (most recent first); empty names and
  // repeats are dropped, and it is cut to MaxQuests.
  void Assign(const std::vector<std::string>& Stored);
  // A quest just opened goes to the front; an earlier mention of it goes.
  void Add(const std::string& FileName);
  void Remove(const std::string& FileName);
  // The quests still on disk, most recent first; missing ones are forgotten.
  const std::vector<std::string>& Files();

  static bool DefaultExists(const std::string& FileName);

private:
  void DropMissing();
  std::function<bool(const std::string&)> Exists;
  std::vector<std::string> Quests;
};
