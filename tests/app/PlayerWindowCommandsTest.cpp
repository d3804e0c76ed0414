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

// One click on the only answer leads to location 2, which has no way on. Text is the first screen,
// so two quests built with different texts can be told apart after a start.
QuestBuilder OneRoomQuest(const std::u16string& Text = u"Комната") {
  QuestBuilder q;
  q.Start(1, Text);
  q.AddLocation(2, u"Выход");
  q.AddPath(1, 2, u"Выйти");
  return q;
}

// Binary mode keeps the bytes as they are on disk. If the file cannot be opened the result is
// empty, so a file that was not written shows up as a failed comparison.
std::vector<uint8_t> FileBytes(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

} // namespace

TEST(PlayerWindowCommands, StartUpScreenAndLayout) {
  PlayHarness h;
  EXPECT_EQ(h.TextUtf8(), "Сначала загрузите квест.");
  EXPECT_EQ(h.Platform.Window().Caption(), "Rozez Adored");
  EXPECT_FALSE(h.Form->Controls().StartButton->Visible());
  EXPECT_TRUE(h.Answers().empty());
  EXPECT_EQ(h.Form->Controls().StoryBox->Bounds(), (Rect{10, 71, 512, 227}));
  EXPECT_EQ(h.Form->Controls().AnswerBox->Bounds(), (Rect{5, 311, 716, 224}));
  EXPECT_EQ(EngineTestAccess::OpenDialog(*h.Form).Filter, "Quest Map|*.qm");
}

TEST(PlayerWindowCommands, LoadRemembersTheFolderInPathCfg) {
  PlayHarness h;
  const std::string file = OneRoomQuest().Save("folder.qm");
  h.LoadFile(file);
  // The slash stays on the folder, as in "/tmp/" from "/tmp/folder.qm".
  const std::string folder = file.substr(0, file.rfind('/') + 1);
  // Reading gives the folder after a line break. The dialog is checked below against the folder
  // without it, so the two forms must not be mixed up.
  EXPECT_EQ(WideToAnsi(ReadPathConfig(h.Form->PathConfigFile())), "\r\n" + folder);
  EXPECT_EQ(h.Platform.Window().Caption(), "Rozez Adored -  < " + file + " >");
  EXPECT_TRUE(h.Form->Controls().StartButton->Visible());
  // The next load opens the dialog in that folder.
  h.LoadFile(file);
  ASSERT_EQ(h.Platform.OpenDialogsRun.size(), 2u);
  EXPECT_EQ(h.Platform.OpenDialogsRun[0].InitialFolder, "");
  EXPECT_EQ(h.Platform.OpenDialogsRun[1].InitialFolder, folder);
}

TEST(PlayerWindowCommands, PathCfgHoldsOneTextField) {
  const std::string name = PlayHarness::TempPath("form.cfg");
  WritePathConfig(name, u"C:\\a\\");
  // 8 bytes for two four-byte numbers and 10 for the five UTF-16 units of the path.
  EXPECT_EQ(FileBytes(name).size(), 18u);
  WritePathConfig(name, u"  /q/  ");
  // The first number is 1 and the second is the length in UTF-16 units, counted after the outer
  // spaces are trimmed: "  /q/  " is stored as 3 units, 14 bytes in all.
  const std::vector<uint8_t> expected = {1, 0, 0, 0, 3, 0, 0, 0, '/', 0, 'q', 0, '/', 0};
  EXPECT_EQ(FileBytes(name), expected);
}

TEST(PlayerWindowCommands, BrokenPathCfgCostsOnlyTheFolder) {
  PlayHarness h;
  {
    // The stream has to close at the end of this block, or the load might read the file before its
    // contents are flushed.
    std::ofstream broken(h.Form->PathConfigFile(), std::ios::binary);
    broken << "\x05\x00";
  }
  h.Load(OneRoomQuest());
  ASSERT_FALSE(h.MessageTexts().empty());
  EXPECT_TRUE(h.Form->Controls().StartButton->Visible());
  // The load reports the broken file and then overwrites it, so it can be read again afterwards.
  EXPECT_FALSE(ReadPathConfig(h.Form->PathConfigFile()).empty());
}

TEST(PlayerWindowCommands, AFifoNamedPathCfgIsRefusedAtOnceAndLeftAsItIs) {
  if (TestSystem::OnWindows) {
    GTEST_SKIP() << "Windows has no FIFOs among its files";
  }
  PlayHarness h;
  // The name must be free, because creating a FIFO fails where a file already exists.
  std::filesystem::remove(h.Form->PathConfigFile());
  ASSERT_TRUE(TestSystem::MakeFifo(h.Form->PathConfigFile()));
  h.Load(OneRoomQuest()); // blocked forever while path.cfg was opened blindly
  // One load touches the file twice, first to read the last folder and then to store the new one.
  // Each refusal gives its own message, in that order, with the plain words first and the
  // technical detail after a blank line.
  EXPECT_THAT(h.MessageTexts(),
              ElementsAre("Не удалось прочитать «path.cfg»: папка последнего квеста забыта.\n\n" +
                              h.Form->PathConfigFile() + " is not a regular file",
                          "Не удалось запомнить папку квеста в «path.cfg»: квест загружен, но "
                          "диалог откроется в прежней папке.\n\n" +
                              h.Form->PathConfigFile() + " is not a regular file"));
  EXPECT_TRUE(h.Form->Controls().StartButton->Visible());
  // Whoever made the FIFO still has it.
  EXPECT_EQ(std::filesystem::status(h.Form->PathConfigFile()).type(),
            std::filesystem::file_type::fifo);
  // The window leaves the FIFO alone, so the test has to take it away itself.
  std::filesystem::remove(h.Form->PathConfigFile());
}

TEST(PlayerWindowCommands, UnwritablePathCfgIsReportedOnceAndTheQuestStillLoads) {
  PlayHarness h;
  // A missing parent folder stops the write even for a user whom file permissions would not hold
  // back.
  h.Form->SetPathConfigFile("/nonexistent-folder/path.cfg");
  h.Load(OneRoomQuest());
  ASSERT_EQ(h.MessageTexts().size(), 1u);
  EXPECT_THAT(h.MessageTexts()[0], ::testing::HasSubstr("path.cfg"));
  EXPECT_EQ(h.TextUtf8(), "Квест загружен. Можно начинать играть.");
  EXPECT_TRUE(h.Form->Controls().StartButton->Visible());
  // Every later load fails to write it too, silently.
  h.Load(OneRoomQuest(u"Вторая"), "second.qm");
  h.Load(OneRoomQuest());
  // The messages are not cleared between the loads, so a count that is still 1 means the two later
  // failures added none.
  EXPECT_EQ(h.MessageTexts().size(), 1u);
  EXPECT_TRUE(h.Form->Controls().StartButton->Visible());
}

TEST(PlayerWindowCommands, BrokenQuestFileLeavesTheLoadedQuestAndTheGame) {
  PlayHarness h;
  h.Load(OneRoomQuest());
  h.Start();
  const std::string caption = h.Platform.Window().Caption();
  std::vector<uint8_t> bytes = OneRoomQuest(u"Другая").Bytes();
  // Cut in half, the file starts out as a proper quest and runs out of data midway.
  bytes.resize(bytes.size() / 2);
  const std::string broken = PlayHarness::TempPath("broken.qm");
  QuestWriterStream stream;
  stream.WriteBytes(bytes.data(), bytes.size());
  stream.SaveToFile(broken);
  // Leaves only the messages of the load that follows, so the size check and index 0 refer to it.
  h.Platform.Messages.clear();
  h.LoadFile(broken);
  ASSERT_EQ(h.MessageTexts().size(), 1u);
  EXPECT_THAT(h.MessageTexts()[0], ::testing::HasSubstr(broken));
  EXPECT_EQ(h.Platform.Window().Caption(), caption);
  // The game in play goes on, and a new one starts from the quest loaded before.
  EXPECT_THAT(h.Answers(), ElementsAre("- Выйти"));
  h.Click(1);
  EXPECT_EQ(h.TextUtf8(), "Выход");
  // The restart is what shows which quest is held: "Комната" is the old one, while "Другая" would
  // mean that the broken one had got in.
  h.Start();
  EXPECT_EQ(h.TextUtf8(), "Комната");
}

TEST(PlayerWindowCommands, AQuestThatCannotBeOpenedSaysWhyInPlainWordsThenTheDetail) {
  namespace fs = std::filesystem;
  // This path names a folder, so it exists but cannot be read as a quest file.
  const std::string folder = PlayHarness::TempPath("not-a-quest");
  fs::create_directories(folder);
  const std::string locked = OneRoomQuest().Save("locked.qm");
  // Takes away the read permission after the file is saved; its contents are a valid quest, so
  // only the permission can make the load fail.
  fs::permissions(locked, fs::perms::none);
  std::vector<uint8_t> bytes = OneRoomQuest().Bytes();
  bytes.resize(bytes.size() / 2);
  const std::string broken = PlayHarness::TempPath("half.qm");
  QuestWriterStream stream;
  stream.WriteBytes(bytes.data(), bytes.size());
  stream.SaveToFile(broken);
  struct Case {
    std::string File;
    const char* Plain;
    const char* Detail;
  };
  // Plain is the reason given in the first sentence and Detail is a piece of the lower-level error
  // below it. "missing.qm" is not created, so its case is a file that does not exist.
  std::vector<Case> cases = {{PlayHarness::TempPath("missing.qm"), "файла нет", "Cannot open file"},
                             {folder, "это папка, а не файл", "is not a regular file"},
                             {broken, "файл повреждён", "byte offset"}};
  // Where permission bits do not stop reading, as for root on Linux, the locked file would simply
  // load, so its case is added only where the refusal can happen.
  if (TestSystem::PermissionsDenyReading()) {
    cases.push_back({locked, "нет прав на чтение файла", "Cannot open file"});
  }
  PlayHarness h;
  // A game is put in play first, so each failed load below has something it could damage. All
  // cases share this one window, which also shows that one failure does not affect the next.
  h.Load(OneRoomQuest());
  h.Start();
  const std::string caption = h.Platform.Window().Caption();
  for (const Case& c : cases) {
    h.Platform.Messages.clear();
    h.LoadFile(c.File);
    ASSERT_EQ(h.MessageTexts().size(), 1u) << c.File;
    const std::string name = c.File.substr(c.File.rfind('/') + 1);
    const std::string text = h.MessageTexts()[0];
    // For the first case the message begins "Не удалось открыть квест «missing.qm»: файла нет."
    // and then a blank line. The short name stands in this sentence; the full path is looked for
    // separately below.
    EXPECT_THAT(text, ::testing::StartsWith("Не удалось открыть квест «" + name + "»: " + c.Plain +
                                            ".\n\n"));
    EXPECT_THAT(text, ::testing::HasSubstr(c.Detail));
    EXPECT_THAT(text, ::testing::HasSubstr(c.File));
    EXPECT_EQ(h.Platform.Messages[0].Kind, MessageKind::Error);
    // Nothing of the game in play is lost.
    EXPECT_EQ(h.Platform.Window().Caption(), caption);
    EXPECT_THAT(h.Answers(), ElementsAre("- Выйти"));
  }
  // Gives the permissions back so that a later run can save over the same file.
  fs::permissions(locked, fs::perms::owner_all);
}

TEST(PlayerWindowCommands, QuestWithoutOneStartLocationCannotBeStarted) {
  struct Case {
    int Starts;
    const char* Message;
  };
  for (const Case& c :
       {Case{0, "Не могу найти стартовую локацию"}, Case{2, "Слишком много начальных локаций"}}) {
    QuestBuilder q;
    for (int k = 1; k <= 2; ++k) {
      // Marks the first Starts locations: none for 0, both for 2.
      q.AddLocation(k, u"Место").IsStart = k <= c.Starts ? 1 : 0;
    }
    // The window is built inside the loop because the checks need an untouched start-up screen and
    // an empty message list.
    PlayHarness h;
    h.Load(q);
    EXPECT_THAT(h.MessageTexts(), ElementsAre(c.Message));
    EXPECT_FALSE(h.Form->Controls().StartButton->Visible());
    EXPECT_EQ(h.TextUtf8(), "Сначала загрузите квест.");
  }
}

TEST(PlayerWindowCommands, LoadingDuringAGameKeepsItsScreenWithoutAnswers) {
  PlayHarness h;
  h.Load(OneRoomQuest());
  h.Start();
  h.Load(OneRoomQuest(u"Второй"), "second.qm");
  EXPECT_EQ(h.TextUtf8(), "Квест загружен. Можно начинать играть.");
  // The answers on screen belonged to the replaced quest, so they are cleared; a game of the new
  // one begins only with the next start.
  EXPECT_TRUE(h.Answers().empty());
  h.Start();
  EXPECT_EQ(h.TextUtf8(), "Второй");
}

TEST(PlayerWindowCommands, StartAsksForTheName) {
  PlayHarness h;
  h.Load(OneRoomQuest());
  h.Start("Пётр");
  ASSERT_EQ(h.Platform.InputQueries.size(), 1u);
  EXPECT_EQ(h.Platform.InputQueries[0].Caption, "Rozez Adored");
  EXPECT_EQ(h.Platform.InputQueries[0].Prompt, "Введите ваше имя");
  // Follows the name from the query into the game's own state.
  EXPECT_EQ(WideToAnsi(h.Form->Game().Ranger), "Пётр");
  EXPECT_FALSE(h.Form->Controls().StatusPanel->Visible());
}

namespace {

// A game one answer in, whose next answer waits for "Далее" between the
// path's text and the room's.
QuestBuilder CorridorQuest() {
  QuestBuilder q;
  q.Start(1, u"Прихожая");
  q.AddLocation(2, u"Коридор");
  q.AddLocation(3, u"Зал");
  q.AddPath(1, 2, u"В коридор");
  // The result text on this path is what causes the stop for "Далее". The path from 1 to 2 has
  // none, so the first click goes straight to "Коридор".
  q.AddPath(2, 3, u"В зал").ResultText.Text = u"Вы идёте";
  return q;
}

} // namespace

TEST(RestartConfirmation, AGameInProgressIsKeptUnlessTheRestartIsConfirmed) {
  PlayHarness h;
  h.Form->SetConfirmRestart(true);
  h.Load(CorridorQuest());
  h.Start("Лена"); // nothing in progress yet: no question
  EXPECT_TRUE(h.Platform.Questions.empty());
  // One answer taken is enough for the game to count as in progress; the start before it asked
  // nothing.
  h.Click(1);
  ASSERT_EQ(h.TextUtf8(), "Коридор");

  h.Platform.YesNoAnswer = false;
  h.Start("Оля");
  ASSERT_EQ(h.Platform.Questions.size(), 1u);
  EXPECT_EQ(h.Platform.Questions[0].Text, "Начать заново? Текущая игра будет потеряна.");
  // The question opens with "Нет" chosen, so accepting it without reading keeps the game.
  EXPECT_EQ(h.Platform.Questions[0].Default, DefaultAnswer::No);
  // "Нет": not even the name is asked; the game and its step back stay.
  EXPECT_EQ(h.Platform.InputQueries.size(), 1u);
  EXPECT_EQ(h.TextUtf8(), "Коридор");
  EXPECT_EQ(WideToAnsi(h.Form->Game().Ranger), "Лена");
  EXPECT_TRUE(h.Form->CanStepBack());

  h.Platform.YesNoAnswer = true;
  h.Start("Оля");
  // A running count: the refused question and this confirmed one.
  EXPECT_EQ(h.Platform.Questions.size(), 2u);
  EXPECT_EQ(h.TextUtf8(), "Прихожая");
  EXPECT_EQ(WideToAnsi(h.Form->Game().Ranger), "Оля");
}

TEST(RestartConfirmation, NoDuringAContinueWaitLeavesTheWaitAsItWas) {
  PlayHarness h;
  h.Form->SetConfirmRestart(true);
  h.Load(CorridorQuest());
  h.Start();
  h.Click(1);
  // The action runs inside the wait of the click below, so this start is nested in a turn that is
  // not yet finished. The yes/no answer is not set here, and the outcome shows that it counts as
  // no.
  h.WaitActions.push_back([&h] { h.Start("Оля"); });
  h.Click(1); // waits after "Вы идёте"; the restart is refused there
  EXPECT_EQ(h.Platform.Questions.size(), 1u);
  // After the refusal the wait still ends in the usual way and the turn goes on to location 3. A
  // restart would have shown "Прихожая".
  EXPECT_EQ(h.TextUtf8(), "Зал");
  EXPECT_EQ(h.Form->Game().CurLocation, 3);
}

TEST(RestartConfirmation, NoQuestionWithoutAGameToLoseOrInScriptedPlay) {
  QuestBuilder q = CorridorQuest();
  q.Game().Locations[1]->IsSuccess = 0;
  {
    // Off, as in scripted play: a restart mid-game asks nothing.
    PlayHarness h;
    h.Load(q);
    h.Start();
    h.Click(1);
    h.Start();
    EXPECT_TRUE(h.Platform.Questions.empty());
    EXPECT_EQ(h.TextUtf8(), "Прихожая");
  }
  {
    // A finished game is not in progress.
    QuestBuilder ending;
    ending.Start(1, u"Начало");
    ending.Success(2, u"Конец");
    ending.AddPath(1, 2, u"Закончить");
    PlayHarness h;
    // Confirmation is switched on here, unlike in the block above, so the silence comes from the
    // game being over and not from the setting.
    h.Form->SetConfirmRestart(true);
    h.Load(ending);
    h.Start();
    h.Click(1);
    h.Click(1); // the final text
    h.Start();
    EXPECT_TRUE(h.Platform.Questions.empty());
    EXPECT_EQ(h.TextUtf8(), "Начало");
  }
}
