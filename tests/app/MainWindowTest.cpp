// The window's commands: start-up screen, loading with "path.cfg", bad
// files, and starting a game.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "TestSystem.h"
#include "app/PathConfig.h"
#include "play/PlayHarness.h"
#include "quest/QuestStream.h"

using ::testing::ElementsAre;

namespace {

// Location 2 has no path onward, so one click on the only answer plays the quest to its end.
// Passing another Text gives a quest with the same shape but a different first screen, which is
// how the tests tell which quest a game was started from.
TQuestBuilder OneRoomQuest(const std::u16string& Text = u"Комната") {
  TQuestBuilder q;
  q.Start(1, Text);
  q.Location(2, u"Выход");
  q.Path(1, 2, u"Выйти");
  return q;
}

// Reads in binary mode so that no line-end translation can change the byte counts. A file that
// cannot be opened gives an empty vector, which then fails the comparison with the expected bytes.
std::vector<uint8_t> FileBytes(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

} // namespace

TEST(MainWindow, StartUpScreenAndLayout) {
  TPlayHarness h;
  EXPECT_EQ(h.TextUtf8(), "Сначала загрузите квест.");
  EXPECT_EQ(h.Platform.Window().Caption(), "Rozez Adored");
  EXPECT_FALSE(h.Form->Button1->Visible());
  EXPECT_TRUE(h.Answers().empty());
  EXPECT_EQ(h.Form->SDTRichEdit->Bounds(), (TBounds{10, 71, 512, 227}));
  EXPECT_EQ(h.Form->AnswersGroupBox->Bounds(), (TBounds{5, 311, 716, 224}));
  EXPECT_EQ(h.Form->OpenDialog1->Filter, "Quest Map|*.qm");
}

TEST(MainWindow, LoadRemembersTheFolderInPathCfg) {
  TPlayHarness h;
  const std::string file = OneRoomQuest().Save("folder.qm");
  h.LoadFile(file);
  // Keeps the slash at the end: "/tmp/folder.qm" gives "/tmp/".
  const std::string folder = file.substr(0, file.rfind('/') + 1);
  // The folder is read back with a line break in front of it, yet the dialog below is handed the
  // bare folder, so the break has to be dropped on the way.
  EXPECT_EQ(WideToAnsi(ReadPathConfig(h.Form->CfgFileName)), "\r\n" + folder);
  EXPECT_EQ(h.Platform.Window().Caption(), "Rozez Adored -  < " + file + " >");
  EXPECT_TRUE(h.Form->Button1->Visible());
  // The next load opens the dialog in that folder.
  h.LoadFile(file);
  ASSERT_EQ(h.Platform.OpenDialogsRun.size(), 2u);
  // Nothing was remembered before the first load, so its dialog gets an empty folder.
  EXPECT_EQ(h.Platform.OpenDialogsRun[0].InitialDir, "");
  EXPECT_EQ(h.Platform.OpenDialogsRun[1].InitialDir, folder);
}

TEST(MainWindow, PathCfgHoldsOneTextField) {
  const std::string name = TPlayHarness::TempPath("form.cfg");
  WritePathConfig(name, u"C:\\a\\");
  // Two four-byte numbers take 8 bytes and the five UTF-16 units of the path take 10, which makes
  // 18.
  EXPECT_EQ(FileBytes(name).size(), 18u);
  WritePathConfig(name, u"  /q/  ");
  // The spaces around the text are trimmed before it is measured: seven characters become "/q/",
  // so the length field holds 3. Both numbers are stored low byte first, and no terminator follows
  // the text.
  const std::vector<uint8_t> expected = {1, 0, 0, 0, 3, 0, 0, 0, '/', 0, 'q', 0, '/', 0};
  EXPECT_EQ(FileBytes(name), expected);
}

TEST(MainWindow, BrokenPathCfgCostsOnlyTheFolder) {
  TPlayHarness h;
  {
    // The inner block closes the stream, so the bytes are on disk before the load reads them.
    std::ofstream broken(h.Form->CfgFileName, std::ios::binary);
    broken << "\x05\x00";
  }
  h.Load(OneRoomQuest());
  ASSERT_FALSE(h.MessageTexts().empty());
  EXPECT_TRUE(h.Form->Button1->Visible());
  // The file can be read again because the same load that complained about it has written the new
  // folder over it.
  EXPECT_FALSE(ReadPathConfig(h.Form->CfgFileName).empty());
}

TEST(MainWindow, AFifoNamedPathCfgIsRefusedAtOnceAndReplacedByTheNextLoad) {
  if (TestSystem::OnWindows) {
    GTEST_SKIP() << "Windows has no FIFOs among its files";
  }
  TPlayHarness h;
  // A FIFO cannot be created under a name that is already taken.
  std::filesystem::remove(h.Form->CfgFileName);
  ASSERT_TRUE(TestSystem::MakeFifo(h.Form->CfgFileName));
  h.Load(OneRoomQuest()); // blocked forever while path.cfg was opened blindly
  // Just one message: the read is refused, while the write after it succeeds by putting a regular
  // file in the FIFO's place.
  EXPECT_THAT(h.MessageTexts(), ElementsAre(h.Form->CfgFileName + " is not a regular file"));
  EXPECT_TRUE(h.Form->Button1->Visible());
  EXPECT_TRUE(std::filesystem::is_regular_file(h.Form->CfgFileName));
}

TEST(MainWindow, UnwritablePathCfgIsReportedAndTheQuestStillLoads) {
  TPlayHarness h;
  // The parent folder does not exist, so the file cannot be created there.
  h.Form->CfgFileName = "/nonexistent-folder/path.cfg";
  h.Load(OneRoomQuest());
  ASSERT_EQ(h.MessageTexts().size(), 1u);
  EXPECT_THAT(h.MessageTexts()[0], ::testing::HasSubstr("path.cfg"));
  EXPECT_EQ(h.TextUtf8(), "Квест загружен. Можно начинать играть.");
  EXPECT_TRUE(h.Form->Button1->Visible());
}

TEST(MainWindow, BrokenQuestFileLeavesTheLoadedQuestAndTheGame) {
  TPlayHarness h;
  h.Load(OneRoomQuest());
  h.Start();
  const std::string caption = h.Platform.Window().Caption();
  std::vector<uint8_t> bytes = OneRoomQuest(u"Другая").Bytes();
  // Half the bytes still begin like a proper quest, so loading fails partway through the data and
  // not at its first field.
  bytes.resize(bytes.size() / 2);
  const std::string broken = TPlayHarness::TempPath("broken.qm");
  TQuestWriterStream stream;
  stream.WriteBytes(bytes.data(), bytes.size());
  stream.SaveToFile(broken);
  // Drops earlier messages so that the count below covers the failed load alone.
  h.Platform.Messages.clear();
  h.LoadFile(broken);
  ASSERT_EQ(h.MessageTexts().size(), 1u);
  EXPECT_THAT(h.MessageTexts()[0], ::testing::HasSubstr(broken));
  EXPECT_EQ(h.Platform.Window().Caption(), caption);
  // The game in play goes on, and a new one starts from the quest loaded before.
  EXPECT_THAT(h.Answers(), ElementsAre("- Выйти"));
  h.Click(1);
  EXPECT_EQ(h.TextUtf8(), "Выход");
  // Restarting shows "Комната" and not "Другая", so no part of the broken quest replaced the
  // loaded one.
  h.Start();
  EXPECT_EQ(h.TextUtf8(), "Комната");
}

TEST(MainWindow, QuestWithoutOneStartLocationCannotBeStarted) {
  struct Case {
    int Starts;
    const char* Message;
  };
  for (const Case& c :
       {Case{0, "Не могу найти стартовую локацию"}, Case{2, "Слишком много начальных локаций"}}) {
    TQuestBuilder q;
    for (int k = 1; k <= 2; ++k) {
      // With Starts 0 neither location is marked, and with Starts 2 both are; one start, the valid
      // number, is left out.
      q.Location(k, u"Место").IsStart = k <= c.Starts ? 1 : 0;
    }
    // A new window for each case, so a message or a button state from the previous one cannot
    // carry over.
    TPlayHarness h;
    h.Load(q);
    EXPECT_THAT(h.MessageTexts(), ElementsAre(c.Message));
    EXPECT_FALSE(h.Form->Button1->Visible());
    EXPECT_EQ(h.TextUtf8(), "Сначала загрузите квест.");
  }
}

TEST(MainWindow, LoadingDuringAGameKeepsItsScreenWithoutAnswers) {
  TPlayHarness h;
  h.Load(OneRoomQuest());
  h.Start();
  h.Load(OneRoomQuest(u"Второй"), "second.qm");
  EXPECT_EQ(h.TextUtf8(), "Квест загружен. Можно начинать играть.");
  // The old answers must go, since they belong to paths of the quest that was just replaced.
  EXPECT_TRUE(h.Answers().empty());
  h.Start();
  EXPECT_EQ(h.TextUtf8(), "Второй");
}

TEST(MainWindow, StartAsksForTheName) {
  TPlayHarness h;
  h.Load(OneRoomQuest());
  h.Start("Пётр");
  ASSERT_EQ(h.Platform.InputQueries.size(), 1u);
  EXPECT_EQ(h.Platform.InputQueries[0].Caption, "Rozez Adored");
  EXPECT_EQ(h.Platform.InputQueries[0].Prompt, "Введите ваше имя");
  // The name typed into the query must reach the game itself.
  EXPECT_EQ(WideToAnsi(h.Form->Game->Ranger.Text), "Пётр");
  EXPECT_FALSE(h.Form->StatusPanel->Visible());
}
