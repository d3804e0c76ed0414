/*
 * Checks how ReadOnlyFile opens, counts its opens, moves its position and reads, using files made
 * in a TempDir that goes away with each test. Failures go through ErrorOf, which turns a raised
 * Exception into its message, so the expected strings pin the wording down to the last character.
 * Handle and OpenCount are read directly, and the system is asked whether the underlying handle is
 * really open.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>
#include <vector>

#include "SupportTestUtil.h"
#include "support/ReadOnlyFile.h"

namespace {

// The sign is tested first, so the -1 of a closed file never reaches the system query.
bool HandleIsOpen(int handle) {
  return handle >= 0 && TestSystem::HandleIsOpen(handle);
}

} // namespace

TEST(ReadOnlyFileTest, FilesThatCannotBeOpenedRaiseWithTheName) {
  TempDir dir;
  std::filesystem::create_directory(dir.Path / "folder");
  // A directory, a device and a FIFO are refused as not regular files; the
  // FIFO must not block the open.
  std::vector<std::pair<std::string, std::string>> cases{
      {dir / "missing.txt", ""}, {std::string(), ""}, {dir / "folder", " is not a regular file"}};
  if (TestSystem::OnWindows) {
    cases.push_back({"NUL", " is not a regular file"});
  } else {
    ASSERT_TRUE(TestSystem::MakeFifo(dir / "pipe"));
    cases.push_back({dir / "pipe", " is not a regular file"});
    cases.push_back({"/dev/null", " is not a regular file"});
    cases.push_back({"/dev/zero", " is not a regular file"});
  }
  for (const auto& [name, reason] : cases) {
    ReadOnlyFile file;
    file.SetFileName(name);
    // An empty reason means that the message ends right after the name.
    EXPECT_EQ(ErrorOf([&] { file.Open(); }), "TFileVx.Open. FileName=" + name + reason);
    EXPECT_EQ(file.Handle, -1);
    EXPECT_EQ(file.OpenCount, 0);
  }
}

TEST(ReadOnlyFileTest, ReadOnlyFileOpens) {
  TempDir dir;
  const std::string path = dir.Write("ro.txt", "abc");
  ::chmod(path.c_str(), 0444);
  ReadOnlyFile file;
  file.SetFileName(path);
  file.Open();
  EXPECT_EQ(file.GetSize(), 3);
}

TEST(ReadOnlyFileTest, OpenIsCountedAndClearClosesAtOnce) {
  TempDir dir;
  ReadOnlyFile file;
  file.SetFileName(dir.Write("f.txt", "12345"));
  file.Open();
  // Kept in a local because the last Close sets Handle to -1, and the old number is still needed
  // for the system query.
  const int handle = file.Handle;
  file.Open();
  EXPECT_EQ(file.Handle, handle);
  EXPECT_EQ(file.OpenCount, 2);
  file.Close();
  EXPECT_TRUE(HandleIsOpen(handle));
  file.Close();
  EXPECT_EQ(file.Handle, -1);
  EXPECT_EQ(file.OpenCount, 0);
  EXPECT_FALSE(HandleIsOpen(handle));

  file.SetFileName(dir / "f.txt");
  file.Open();
  file.Open();
  const int again = file.Handle;
  // The count is 2 here, so a single Close would leave the handle open.
  file.Clear();
  EXPECT_FALSE(HandleIsOpen(again));
  EXPECT_EQ(file.OpenCount, 0);
  EXPECT_EQ(file.FileName, "");
}

TEST(ReadOnlyFileTest, SizePositionAndExactReads) {
  TempDir dir;
  const std::string path = dir.Write("f.bin", "0123456789");
  ReadOnlyFile file;
  file.SetFileName(path);
  EXPECT_EQ(file.GetSize(), 10); // opens and closes by itself
  EXPECT_EQ(file.OpenCount, 0);

  file.Open();
  // Origins 0, 1 and 2 are start, current position and end: 3, then 3+2=5, then 10-4=6, which
  // leaves exactly four bytes to read.
  EXPECT_EQ(file.SetPointer(3, 0), 3);
  EXPECT_EQ(file.SetPointer(2, 1), 5);
  EXPECT_EQ(file.GetPointer(), 5);
  EXPECT_EQ(file.SetPointer(-4, 2), 6);
  char bytes[4] = {};
  file.Read(bytes, 4);
  EXPECT_EQ(std::string(bytes, 4), "6789");
  file.Read(nullptr, 0);

  EXPECT_EQ(ErrorOf([&] { file.SetPointer(-1, 0); }), "TFileVx.SetPointer. FileName=" + path);
  EXPECT_EQ(ErrorOf([&] { file.SetPointer(0, 7); }), "TFileVx.SetPointer. FileName=" + path);
  // Two bytes remain after position 8, so reading four falls short without a system error, hence
  // GetLastError=0.
  file.SetPointer(8, 0);
  EXPECT_EQ(ErrorOf([&] { file.Read(bytes, 4); }),
            "TFileVx.Read. FileName=" + path + " kolbyte=4 GetLastError=0");
  EXPECT_EQ(ErrorOf([&] { file.Read(bytes, -1); }),
            "TFileVx.Read. FileName=" + path +
                " kolbyte=-1 GetLastError=" + std::to_string(EINVAL));
}

TEST(ReadOnlyFileTest, SizeOfAFileThatCannotBeOpenedRaisesTheOpenError) {
  ReadOnlyFile file;
  file.SetFileName("/nonexistent/x");
  EXPECT_EQ(ErrorOf([&] { file.GetSize(); }), "TFileVx.Open. FileName=/nonexistent/x");
  // Unlike GetSize, GetPointer on an unopened file reports a SetPointer error.
  EXPECT_EQ(ErrorOf([&] { file.GetPointer(); }), "TFileVx.SetPointer. FileName=/nonexistent/x");
}
