// The three example quests made for this project load as the versions
// their scripts name, with a graph whose paths all lead between locations,
// and write back to the same bytes.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "QuestBuilder.h"

namespace {

struct ExampleQuest {
  const char* File;
  int32_t Version;
};

class ExampleQuests : public ::testing::TestWithParam<ExampleQuest> {};

TEST_P(ExampleQuests, LoadWithTheirVersionAndAConsistentGraph) {
  EnsureMessageTexts();
  auto game = std::make_unique<Quest>();
  game->LoadFromFile(std::string(ROZEZ_SOURCE_DIR) + "/tests/data/" + GetParam().File);
  EXPECT_EQ(game->SourceVersion, GetParam().Version);
  EXPECT_EQ(game->FileVersion, 1111111123);
  ASSERT_GT(game->LocationCount, 0);
  ASSERT_GT(game->PathCount, 0);
  int32_t starts = 0;
  for (int32_t i = 1; i <= game->LocationCount; ++i) {
    starts += game->Locations[i]->IsStart != 0;
  }
  EXPECT_EQ(starts, 1);
  for (int32_t i = 1; i <= game->PathCount; ++i) {
    EXPECT_NE(game->FindLocationIndex(game->Paths[i]->FromLocation), 0) << "path " << i;
    EXPECT_NE(game->FindLocationIndex(game->Paths[i]->ToLocation), 0) << "path " << i;
  }
  // Written back in its own version, the quest is the file byte for byte:
  // the reader and the writer agree with an independent reading of the
  // layouts, not only with each other.
  std::ifstream in(std::string(ROZEZ_SOURCE_DIR) + "/tests/data/" + GetParam().File,
                   std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
  EXPECT_EQ(WriteQuest(*game, GetParam().Version), bytes);
}

INSTANTIATE_TEST_SUITE_P(Files, ExampleQuests,
                         ::testing::Values(ExampleQuest{"example1.qm", 1111111111},
                                           ExampleQuest{"example2.qm", 1111111117},
                                           ExampleQuest{"example3.qm", 1111111123}));

} // namespace
