/*
 * Checks writing and reading of whole files on the real file system: a save replaces the earlier
 * content, and failures raise EInOutError with the file name in its message. The tests work in
 * folders under the temporary directory and remove them at the end.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "quest/QuestStream.h"
#include "support/Exception.h"

namespace fs = std::filesystem;

TEST(QuestStream, SavingReplacesTheFileWholeAndLeavesNothingBeside) {
  const fs::path folder = fs::temp_directory_path() / "rozez-quest-stream-test";
  // A folder left by an aborted run would spoil the count of entries below.
  fs::remove_all(folder);
  fs::create_directories(folder);
  const std::string name = (folder / "quest.qm").string();
  QuestWriterStream first;
  first.WriteInt32(1);
  first.WriteInt32(2);
  first.SaveToFile(name);
  QuestWriterStream second;
  second.WriteByte(7);
  second.SaveToFile(name);

  // The first save wrote eight bytes; one byte now shows that no old tail remains.
  EXPECT_EQ(ReadWholeFile(name), std::vector<uint8_t>{7});
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
  fs::remove_all(folder);
}

TEST(QuestStream, AFileThatCannotBeWrittenIsReportedByName) {
  QuestWriterStream stream;
  stream.WriteByte(1);
  const std::string name = "/nonexistent-folder-of-rozez/quest.qm";
  try {
    stream.SaveToFile(name);
    FAIL() << "no error";
  } catch (const EInOutError& error) {
    EXPECT_NE(error.Message().find(name), std::string::npos) << error.Message();
  }
}

TEST(QuestStream, AFileThatCannotBeReadIsReportedByName) {
  const fs::path folder = fs::temp_directory_path() / "rozez-quest-stream-folder";
  fs::create_directories(folder);
  for (const std::string& name :
       {std::string("/nonexistent-folder-of-rozez/quest.qm"), folder.string()}) {
    try {
      ReadWholeFile(name);
      ADD_FAILURE() << "no error for " << name;
    } catch (const EInOutError& error) {
      EXPECT_NE(error.Message().find(name), std::string::npos) << error.Message();
    }
  }
  fs::remove_all(folder);
}
