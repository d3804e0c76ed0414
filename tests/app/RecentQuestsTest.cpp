// The list of quests opened lately: order, limit, repeats, missing files.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

#include "app/RecentQuests.h"

using ::testing::ElementsAre;

namespace {

class RecentQuestsTest : public ::testing::Test {
protected:
  std::set<std::string> OnDisk{"a.qm", "b.qm", "c.qm"};
  // The check looks at OnDisk at the moment it is called, so a test can make files appear while
  // the list exists. OnDisk stands in for the real file system.
  RecentQuests Recent{[this](const std::string& name) { return OnDisk.count(name) > 0; }};
};

} // namespace

TEST_F(RecentQuestsTest, MostRecentFirstAndReopeningMovesToTheFront) {
  Recent.Add("a.qm");
  Recent.Add("b.qm");
  Recent.Add("c.qm");
  // Opening a.qm again moves its entry from the back to the front instead of adding a second one.
  Recent.Add("a.qm");
  EXPECT_THAT(Recent.Files(), ElementsAre("a.qm", "c.qm", "b.qm"));
}

TEST_F(RecentQuestsTest, KeepsTheEightLatest) {
  for (int k = 1; k <= 10; ++k) {
    OnDisk.insert(std::to_string(k) + ".qm");
    Recent.Add(std::to_string(k) + ".qm");
  }
  // Ten files are added to a list of eight, so the two oldest, 1.qm and 2.qm, fall off the end.
  EXPECT_THAT(Recent.Files(),
              ElementsAre("10.qm", "9.qm", "8.qm", "7.qm", "6.qm", "5.qm", "4.qm", "3.qm"));
}

TEST_F(RecentQuestsTest, MissingFilesAreDroppedAndStayDropped) {
  Recent.Assign({"a.qm", "gone.qm", "b.qm"});
  EXPECT_THAT(Recent.Files(), ElementsAre("a.qm", "b.qm"));
  OnDisk.insert("gone.qm"); // back again: it was forgotten meanwhile
  EXPECT_THAT(Recent.Files(), ElementsAre("a.qm", "b.qm"));
}

TEST_F(RecentQuestsTest, StoredListIsCleanedOfEmptiesRepeatsAndExcess) {
  std::vector<std::string> stored{"", "a.qm", "a.qm"};
  for (int k = 0; k < 10; ++k) {
    stored.push_back("b.qm");
  }
  // The stored list is now an empty name, a.qm twice, c.qm and ten times b.qm: 14 entries, of
  // which 3 remain, in order of first appearance.
  stored.insert(stored.begin() + 3, {"c.qm"});
  Recent.Assign(stored);
  EXPECT_THAT(Recent.Files(), ElementsAre("a.qm", "c.qm", "b.qm"));
}

TEST(RecentQuestsOnDisk, AFolderIsNoQuest) {
  RecentQuests recent;
  // Without a check of its own the list asks the real disk, where "/" exists but is not a file.
  recent.Add("/");
  recent.Add("/nonexistent-folder/x.qm");
  EXPECT_TRUE(recent.Files().empty());
}
