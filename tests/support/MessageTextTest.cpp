/*
 * Checks how the program's message texts are found, decoded and replaced. The loaders fill one
 * shared tree, MessageTexts, which the tests then query by key, so each test loads what it needs
 * before it looks. Covered are the order of the folders searched, the error when no file is found,
 * a failed load that must change nothing, and files in UTF-16, UTF-8 and Windows-1251.
 */
#include <gtest/gtest.h>

#include "SupportTestUtil.h"
#include "support/CodePage.h"
#include "support/MessageText.h"

namespace {

const char16_t* const Keys[] = {
    u"LocationClassNewLocationName",
    u"LocationClassNewLocationText",
    u"PathClassStartPathMessage",
    u"GameContentQuestSuccessGovMessage",
    u"GameContentQuestDecription",
    u"GameContentQuestTargetName",
    u"RToStar",
    u"RParsec",
    u"RArtefact",
    u"RToPlanet",
    u"RDate",
    u"RMoney",
    u"RFromPLanet",
    u"RFromStar",
    u"RRanger",
};

// Walks the top level only; entries inside a nested block are not counted.
int CountEntries() {
  int count = 0;
  for (const TextTreeNode* entry = MessageTexts->First; entry != nullptr; entry = entry->Next) {
    ++count;
  }
  return count;
}

} // namespace

TEST(MessageText, ShippedFileHoldsEveryKeyAsUtf16WithTheMark) {
  const std::string shipped = std::string(ROZEZ_SOURCE_DIR) + "/data/messages_cfg.txt";
  std::ifstream in(shipped, std::ios::binary);
  char mark[2] = {};
  in.read(mark, 2);
  // FF FE is the byte order mark of little-endian UTF-16.
  EXPECT_EQ(std::string(mark, 2), "\xFF\xFE");

  LoadMessageTextsFrom(shipped);
  for (const char16_t* key : Keys) {
    EXPECT_FALSE(MessageTexts->ValueOf(key).empty()) << WideToAnsi(key);
  }
  // Keys has 15 different names, each found above, so the file holds no others. A text added to
  // the file has to be added to Keys as well.
  EXPECT_EQ(CountEntries(), 15);
}

TEST(MessageText, WorkingDirectoryComesFirstThenBesideTheProgram) {
  const std::string besideProgram = std::string(ROZEZ_BIN_DIR) + "/messages_cfg.txt";
  TextTree expected;
  // Parsed into a separate tree, so the test compares with whatever text the file holds.
  expected.LoadFromFile(besideProgram.c_str(), false);

  TempDir dir;
  {
    CwdGuard cwd(dir.Path);
    // The temporary folder has no messages file yet, so the load has to fall back to the one
    // beside the program.
    LoadMessageTexts();
    EXPECT_EQ(MessageTexts->ValueOf(u"RDate"), expected.ValueOf(u"RDate"));
  }
  dir.Write("messages_cfg.txt", "RDate=local\n");
  {
    CwdGuard cwd(dir.Path);
    LoadMessageTexts();
    EXPECT_EQ(MessageTexts->ValueOf(u"RDate"), u"local");
  }
}

TEST(MessageText, NoFileAnywhereRaisesTheOpenErrorOfTheFirstName) {
  TempDir dir;
  CwdGuard cwd(dir.Path);
  EXPECT_EQ(ErrorOf([] {
              // Neither file exists, and the error names the first candidate, not the last one
              // tried.
              LoadMessageTextsFirstOf({"messages_cfg.txt", "/nonexistent/messages_cfg.txt"});
            }),
            "TFileVx.Open. FileName=messages_cfg.txt");
}

TEST(MessageText, AFailedLoadKeepsTheTextsAndTheObject) {
  TempDir dir;
  LoadMessageTextsFrom(dir.Write("good.txt", "RDate=kept\nRMoney=5\n"));
  // The address is kept to show that a load changes the contents of the tree and never the object,
  // so pointers to it stay good.
  TextTree* const texts = MessageTexts;

  const std::string broken = dir.Write("broken.txt", "RDate=new\n{\n");
  EXPECT_EQ(ErrorOf([&] { LoadMessageTextsFrom(broken); }),
            "TBlockParVx.LoadFromBuf_r. tstr={ FileName=" + broken + " line=2");
  const std::string missing = dir / "missing.txt";
  EXPECT_EQ(ErrorOf([&] { LoadMessageTextsFrom(missing); }), "TFileVx.Open. FileName=" + missing);
  EXPECT_EQ(MessageTexts, texts);
  EXPECT_EQ(MessageTexts->ValueOf(u"RDate"), u"kept");

  // A successful load replaces the texts rather than adding to them.
  LoadMessageTextsFrom(dir / "good.txt");
  EXPECT_EQ(MessageTexts, texts);
  EXPECT_EQ(CountEntries(), 2);
  // The entries must name the lasting tree as their owner, not some other tree they were parsed
  // into.
  EXPECT_EQ(MessageTexts->First->Owner, texts);
}

// Files written on a Windows system are in its Russian code page; newer ones
// in UTF-8; either may have CRLF line ends.
TEST(MessageText, EightBitFilesReadInTheirOwnCodePage) {
  const std::string utf8 = "RRanger=Смельчак\nRMoney=Деньги: ₽\n";
  const std::string windows =
      "RRanger=\xD1\xEC\xE5\xEB\xFC\xF7\xE0\xEA\nRMoney=\xC4\xE5\xED\xFC\xE3\xE8: \xB9\n";
  const auto crlf = [](std::string text) {
    // After the insert the LF stands at at + 1, so the search goes on from at + 2; from any
    // earlier it would find the same LF forever.
    for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 2)) {
      text.insert(at, "\r");
    }
    return text;
  };
  struct Row {
    const char* Name;
    std::string Bytes;
    std::u16string Money;
  };
  // The last character shows which decoding was used: ₽ does not exist in Windows-1251, and № is
  // its byte B9, which is not valid UTF-8 here.
  const Row rows[] = {{"utf-8", utf8, u"Деньги: ₽"},
                      {"utf-8 crlf", crlf(utf8), u"Деньги: ₽"},
                      {"windows-1251", windows, u"Деньги: №"},
                      {"windows-1251 crlf", crlf(windows), u"Деньги: №"}};
  TempDir dir;
  for (const Row& row : rows) {
    LoadMessageTextsFrom(dir.Write("messages.txt", row.Bytes));
    EXPECT_EQ(CountEntries(), 2) << row.Name;
    EXPECT_EQ(MessageTexts->ValueOf(u"RRanger"), u"Смельчак") << row.Name;
    EXPECT_EQ(MessageTexts->ValueOf(u"RMoney"), row.Money) << row.Name;
  }
  // An included file is judged by itself: a UTF-8 file may include one from Windows.
  dir.Write("old.txt", windows);
  LoadMessageTextsFrom(dir.Write("messages.txt", "Имя=Гость\nOld=" + (dir / "old.txt") + "{\n}\n"));
  EXPECT_EQ(MessageTexts->ValueOf(u"Имя"), u"Гость");
  // The second entry is Old, whose block holds the texts of the included file.
  EXPECT_EQ(MessageTexts->First->Next->Block->ValueOf(u"RRanger"), u"Смельчак");
}
