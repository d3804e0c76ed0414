// rozez-quest map as an author runs it: the format by the extension, the
// colours of the search, the errors of a quest that does not load (check's
// own), refused arguments.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cli/QuestToolRun.h"
#include "map/MapDrawing.h"
#include "quest/QuestBuilder.h"

namespace {

// Runs rozez-quest map on a small quest that SetUp builds and saves: a start location with one
// path to a success and one to a failure. Tests run the tool through Run, which replaces Output
// and Errors, and then read the map file it wrote or check that a refused run left none. Drawn
// formats depend on the build, so the tests of the search use DOT, which needs no drawing support.
class MapCommand : public ::testing::Test {
protected:
  std::filesystem::path Folder;

  void SetUp() override {
    Folder = TestSystem::MakeScratchFolder("rozez-map-");
    Quest = (Folder / "coin.qm").string();
    QuestBuilder quest;
    quest.Start(1, u"Монета.");
    quest.Success(2, u"Орёл.");
    quest.Fail(3, u"Решка.");
    quest.AddPath(1, 2, u"Подбросить");
    quest.AddPath(1, 3, u"Подбросить");
    SaveQuestToFile(quest.Game(), Quest);
  }
  void TearDown() override { std::filesystem::remove_all(Folder); }

  std::string File(const std::string& Name) const { return (Folder / Name).string(); }
  int Run(const std::vector<std::string>& Arguments) {
    return RunQuestTool(ROZEZ_BIN_DIR, Arguments, Output, Errors);
  }

  std::string Quest;
  std::string Output;
  std::string Errors;
};

TEST_F(MapCommand, WritesTheFormatTheExtensionNames) {
  ASSERT_EQ(Run({"map", Quest, "-o", File("coin.dot")}), 0) << Errors;
  const std::string dot = ReadWhole(File("coin.dot"));
  EXPECT_TRUE(dot.starts_with("digraph quest {")) << dot;
  EXPECT_NE(dot.find("Подбросить"), std::string::npos);

  // A build without map drawing must refuse SVG as a bad command line and leave no file; the drawn
  // formats below cannot be checked there.
  if (!MapDrawingAvailable()) {
    EXPECT_EQ(Run({"map", Quest, "-o", File("coin.svg")}), 2);
    EXPECT_NE(Errors.find("not available in this build"), std::string::npos) << Errors;
    EXPECT_FALSE(std::filesystem::exists(File("coin.svg")));
    return;
  }
  ASSERT_EQ(Run({"map", Quest, "--output", File("coin.svg")}), 0) << Errors;
  const std::string svg = ReadWhole(File("coin.svg"));
  EXPECT_NE(svg.find("<svg"), std::string::npos);
  EXPECT_NE(svg.find("Монета."), std::string::npos);
  // The capitals show that the case of the extension does not matter.
  ASSERT_EQ(Run({"map", Quest, "-o", File("coin.PNG")}), 0) << Errors;
  // The hex escape ends before the P, which is no hex digit, so this is the byte 0x89 followed by
  // "PNG", the start of a PNG file.
  EXPECT_TRUE(ReadWhole(File("coin.PNG")).starts_with("\x89PNG"));
  EXPECT_EQ(Output, "");
}

TEST_F(MapCommand, ExploreColoursTheMapWithTheSearch) {
  ASSERT_EQ(Run({"map", Quest, "-o", File("coin.dot"), "--explore"}), 0) << Errors;
  const std::string dot = ReadWhole(File("coin.dot"));
  EXPECT_NE(dot.find("tooltip=\"location 2 (success), 1 explored states"), std::string::npos)
      << dot;
  EXPECT_NE(dot.find("states, complete"), std::string::npos) << dot;

  // The search takes explore's options: bounded, it says it stopped.
  ASSERT_EQ(Run({"map", Quest, "-o", File("bounded.dot"), "--explore", "--max-states", "1"}), 0)
      << Errors;
  // The quest has three locations, so a bound of one state ends the search before it is complete.
  EXPECT_NE(ReadWhole(File("bounded.dot")).find("states, stopped"), std::string::npos);
}

TEST_F(MapCommand, AQuestThatDoesNotLoadGivesTheErrorCheckGives) {
  const std::vector<uint8_t> bytes = WriteQuest(QuestBuilder().Game(), NewestQuestVersion);
  // Only the first half of the bytes is written, which gives a file that begins like a quest and
  // breaks off.
  std::ofstream(File("cut.qm"), std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size() / 2));
  for (const std::string& quest : {File("cut.qm"), File("missing.qm")}) {
    ASSERT_EQ(Run({"check", quest}), 2);
    // The part from the first colon on leaves out "rozez-quest check", the only words in which the
    // two errors may differ. It is copied because the next Run replaces Errors.
    const std::string checked = Errors.substr(Errors.find(':'));
    EXPECT_EQ(Run({"map", quest, "-o", File("map.dot")}), 2);
    EXPECT_EQ(Errors, "rozez-quest map" + checked);
    EXPECT_FALSE(std::filesystem::exists(File("map.dot")));
  }
}

TEST_F(MapCommand, RefusesABadCommandLine) {
  // In order: no output, an extension that names no format, no extension, no quest, and an unknown
  // option.
  const std::vector<std::vector<std::string>> lines = {
      {"map", Quest},
      {"map", Quest, "-o", File("map.txt")},
      {"map", Quest, "-o", File("map")},
      {"map", "-o", File("map.svg")},
      {"map", Quest, "-o", File("map.svg"), "--layout", "dot"},
  };
  for (const auto& line : lines) {
    EXPECT_EQ(Run(line), 2) << line.back();
  }
  EXPECT_FALSE(std::filesystem::exists(File("map.txt")));
  // The command line is good here, but the folder for the output does not exist, so the status is
  // 1 and not 2.
  EXPECT_EQ(Run({"map", Quest, "-o", (Folder / "no" / "such" / "map.dot").string()}), 1);
  EXPECT_TRUE(Errors.starts_with("rozez-quest map: ")) << Errors;
}

} // namespace
