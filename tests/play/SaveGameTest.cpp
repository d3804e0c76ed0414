// Save files and autosave: a restored game plays on exactly as the saved one
// would have; a save of another quest or a damaged save changes nothing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

#include "TestSystem.h"
#include "formula/SharedRandom.h"
#include "play/GameRecord.h"
#include "play/SaveFile.h"

using ::testing::HasSubstr;

namespace {

namespace fs = std::filesystem;

// Random choices everywhere: a start range, two answers with the same text,
// a text chosen by chance, so that a restore must bring the generator back.
QuestBuilder ChanceQuest() {
  // A round trip from the square and back takes two clicks, and the three return and outward trips
  // below have no pass limit, so play can go on for many clicks. The way from location 3 to the
  // success location 4 is the one exit.
  QuestBuilder q;
  // The start value is drawn from 10 to 90 and a trip out costs 1, so the 17 clicks of the longest
  // test, 9 trips out at most, cannot use up even the smallest purse by trips alone.
  q.ActivateParameter(1, 0, 1000, 0, u"Монеты: <>").StartRange.AddInterval(10, 90);
  q.Start(1, u"Площадь, монет [p1]");
  Location& market = q.AddLocation(2, u"Рынок");
  market.Texts[2].Text = u"Рынок шумит";
  market.TextByFormula = 1;
  market.TextFormula.Text = u"[1..2]";
  q.AddLocation(3, u"Порт");
  q.Success(4, u"Корабль уходит");
  // Both paths carry the same text, so the player sees one answer and the engine draws whether it
  // leads to 2 or 3. That draw is what makes a wrongly restored generator show up within a few
  // clicks.
  for (int to : {2, 3}) {
    Path& path = q.AddPath(1, to, u"Пойти куда глаза глядят", u"Вы потратили монету");
    // Zero means no limit. With a limit the answer would run out during the longer plays and the
    // compared lists would end early.
    path.PassLimit = 0;
    path.Deltas[1].Amount = -1;
  }
  q.AddPath(2, 1, u"На площадь").PassLimit = 0;
  q.AddPath(3, 1, u"На площадь").PassLimit = 0;
  q.AddPath(3, 4, u"Отплыть");
  OpenAllGates(q);
  return q;
}

std::string TempFile(const std::string& Name) {
  return PlayHarness::TempPath(Name);
}

// Clicks answers (every third click the second one, when there is one) and
// writes down each screen.
std::vector<std::string> Play(PlayHarness& h, int Clicks) {
  // The count k starts at 0 on each call, so two calls with the same number of clicks from the
  // same state choose alike: answers 1, 1, 2, 1, 1, 2 and so on, with 1 in place of 2 when one
  // answer is offered. Play stops early when no answer is left, so the list may be shorter than
  // Clicks, and comparing two lists compares that length too.
  std::vector<std::string> screens;
  for (int k = 0; k < Clicks && !h.Answers().empty(); ++k) {
    h.Click(k % 3 == 2 && h.Answers().size() > 1 ? 2 : 1);
    screens.push_back(GameRecord(h));
  }
  return screens;
}

std::vector<uint8_t> FileBytes(const std::string& Name) {
  return ReadWholeFile(Name);
}

void WriteBytes(const std::string& Name, const std::vector<uint8_t>& Bytes) {
  // Binary mode matters on Windows, where text mode would write a byte 0x0A as two. Truncating
  // lets a shorter file replace a longer one, and an empty vector leaves a file of zero bytes.
  std::ofstream out(Name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(Bytes.data()),
            static_cast<std::streamsize>(Bytes.size()));
}

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
public:
  ScopedEnv(const char* Name, const std::optional<std::string>& Value) : Name(Name) {
    // The old value is copied into a string before the change, because the pointer from getenv may
    // no longer hold once the environment is altered. Old stays empty when the variable was not
    // set, which the destructor passes on as such.
    if (const char* old = std::getenv(Name)) {
      Old = old;
    }
    Set(Value);
  }
  ~ScopedEnv() { Set(Old); }

private:
  void Set(const std::optional<std::string>& Value) { TestSystem::SetEnvironment(Name, Value); }
  // Only the pointer is kept, so the name must outlive the object; a string literal or a constant
  // does.
  const char* Name;
  std::optional<std::string> Old;
};

} // namespace

TEST(SaveGame, RestoredGamePlaysOnExactlyAsTheSavedOne) {
  const std::string save = TempFile("round.save");
  PlayHarness h(77);
  h.Load(ChanceQuest());
  h.Start("Ольга");
  // The game is saved in the middle of play, when draws have already moved the generator away from
  // its seed.
  Play(h, 5);
  h.Form->SaveGame(save);
  const std::string saved = GameRecord(h);
  const std::vector<StoryText> savedLog = h.Form->StoryLog();
  const std::vector<std::string> original = Play(h, 12);

  // In the same window, after the game went on.
  ASSERT_TRUE(h.Form->RestoreGameCommand(save));
  // Twelve more clicks lie between the save and this check, so the record matches only if the
  // restore really went back. The replay below then needs the generator's state as well as the
  // screen.
  EXPECT_EQ(GameRecord(h), saved);
  EXPECT_EQ(Play(h, 12), original);

  // In a new window with another seed, as after a restart of the program.
  PlayHarness other(12345);
  // The same quest under another file name: a save is matched by the fingerprint of the quest
  // file's bytes, not by its name.
  other.Load(ChanceQuest(), "copy.qm");
  ASSERT_TRUE(other.Form->RestoreGameCommand(save));
  EXPECT_EQ(GameRecord(other), saved);
  // This window never started a game of its own, so the name can come only from the save.
  EXPECT_EQ(WideToAnsi(other.Form->Game().Ranger), "Ольга");
  EXPECT_EQ(other.Form->StoryLog(), savedLog);
  EXPECT_EQ(Play(other, 12), original);
}

namespace {

// Steps back until none is left, writing down each screen.
std::vector<std::string> StepBackToTheStart(PlayHarness& h) {
  std::vector<std::string> screens;
  // The button is clicked through the platform, so its handler is tested along with the step
  // itself. The story log is added to each record because a step back must also take back what the
  // log gained. The game is left at its first screen with no steps to go.
  while (h.Form->CanStepBack()) {
    h.Platform.Click(h.Form->Controls().BackButton);
    screens.push_back(GameRecord(h) + WideToAnsi(std::u16string(1, u'|')) + h.Form->StoryLogText());
  }
  return screens;
}

} // namespace

TEST(SaveGame, ARestoredGameStepsBackExactlyAsTheSavedOne) {
  const std::string save = TempFile("steps.save");
  PlayHarness h(5);
  h.Load(ChanceQuest());
  h.Start("Ольга");
  Play(h, 7);
  // With too few steps the comparison below would prove little, so the test stops here rather than
  // pass on a nearly empty list.
  ASSERT_GE(h.Form->StepBackDepth(), 5u);
  h.Form->SaveGame(save);
  // Read before stepping back, which uses the steps up; one screen is then expected for each of
  // them.
  const size_t depth = h.Form->StepBackDepth();
  const std::vector<std::string> original = StepBackToTheStart(h);
  ASSERT_EQ(original.size(), depth);

  PlayHarness other(999);
  other.Load(ChanceQuest(), "copy.qm");
  ASSERT_TRUE(other.Form->RestoreGameCommand(save));
  EXPECT_TRUE(other.Form->Controls().BackButton->Visible());
  EXPECT_TRUE(other.Form->Controls().BackButton->Enabled());
  EXPECT_EQ(StepBackToTheStart(other), original);

  // Saved during a wait: the waiting turn is not a step of the saved game.
  PlayHarness waiting(5);
  waiting.Load(ChanceQuest());
  waiting.Start("Ольга");
  Play(waiting, 2);
  // Record and depth are taken before the click whose wait is saved, since that is the state the
  // save should hold.
  const std::string before = GameRecord(waiting);
  const size_t steps = waiting.Form->StepBackDepth();
  // The action runs inside the click below, while the result text waits, so the save is written in
  // the middle of a turn.
  waiting.WaitActions.push_back([&] { waiting.Form->SaveGame(save); });
  waiting.Click(1); // the result text waits for "Далее"
  ASSERT_TRUE(other.Form->RestoreGameCommand(save));
  EXPECT_EQ(GameRecord(other), before);
  // The other window has just stepped back to its start and has no steps left, so this depth must
  // come from the file and not from what the window held.
  EXPECT_EQ(other.Form->StepBackDepth(), steps);
}

TEST(SaveGame, AFileWithoutStepsBackStillRestoresWithoutThem) {
  const std::string save = TempFile("old.save");
  PlayHarness h;
  h.Load(ChanceQuest());
  h.Start();
  Play(h, 4);
  const std::string saved = GameRecord(h);
  // The same game in the first layout: no steps, no answer marks.
  SaveLimits limits{h.Form->LoadedQuest().LocationCount, h.Form->LoadedQuest().PathCount,
                    h.Form->QuestFingerprint()};
  h.Form->SaveGame(save);
  // Decoding the current layout and encoding it again as layout 1 gives an old file of a real game
  // without keeping a binary sample. The limits tell the decoder the quest's sizes and fingerprint
  // to check against.
  SavedGame game = DecodeSavedGame(save, FileBytes(save), limits);
  // The game must have steps here, or their absence after the restore would say nothing about the
  // old layout.
  ASSERT_FALSE(game.Steps.empty());
  WriteBytes(save, EncodeSavedGame(game, h.Form->QuestFingerprint(), 1));

  PlayHarness other;
  other.Load(ChanceQuest(), "copy.qm");
  // The streamed message is evaluated only when the assertion fails, so back() is reached just
  // when a refusal should have left a message.
  ASSERT_TRUE(other.Form->RestoreGameCommand(save)) << other.MessageTexts().back();
  EXPECT_EQ(GameRecord(other), saved);
  EXPECT_FALSE(other.Form->CanStepBack());
  EXPECT_FALSE(other.Form->Controls().BackButton->Enabled());
  // The first window has not moved since the save, so both play on from the same point and must
  // draw the same.
  EXPECT_EQ(Play(other, 6), Play(h, 6));
}

TEST(SaveGame, SaveOfAnotherQuestIsRefusedAsTheWrongQuest) {
  const std::string save = TempFile("wrong.save");
  PlayHarness h;
  h.Load(ChanceQuest());
  h.Start();
  h.Form->SaveGame(save);

  QuestBuilder other = ChanceQuest();
  // One changed text is enough: it changes the bytes of the quest file and with them the
  // fingerprint.
  other.Game().Locations[3]->Texts[1].Text = u"Другой порт";
  PlayHarness g;
  g.Load(other, "other.qm");
  g.Start();
  g.Click(1);
  const std::string before = GameRecord(g);
  // Loading and starting may have left messages; clearing them lets the count below speak for the
  // restore alone.
  g.Platform.Messages.clear();
  EXPECT_FALSE(g.Form->RestoreGameCommand(save));
  ASSERT_EQ(g.MessageTexts().size(), 1u);
  // It names the quest the save belongs to, in plain words first.
  EXPECT_THAT(g.MessageTexts()[0],
              ::testing::StartsWith("Не удалось восстановить игру «" + FileBaseName(save) +
                                    "»: она сохранена в другом квесте, «" +
                                    h.Form->QuestFileName() + "»."));
  EXPECT_THAT(g.MessageTexts()[0], HasSubstr("wrong quest"));
  EXPECT_THAT(g.MessageTexts()[0],
              ::testing::Not(HasSubstr(FingerprintText(g.Form->QuestFingerprint()))));
  EXPECT_EQ(g.Platform.Messages[0].Kind, MessageKind::Error);
  EXPECT_EQ(GameRecord(g), before);
}

TEST(SaveGame, DamagedSaveIsRefusedWithItsFaultAndTheGameStaysAsItWas) {
  const std::string good = TempFile("good.save");
  PlayHarness h;
  h.Load(ChanceQuest());
  h.Start();
  h.Click(1);
  h.Form->SaveGame(good);
  const std::vector<uint8_t> bytes = FileBytes(good);
  // The game goes one answer past the save, so a refused restore that had already applied part of
  // the file would show as a difference from this state.
  h.Click(1);
  const std::string before = GameRecord(h);
  // The generator is compared on its own, since a change in it might not show on the screen until
  // a later draw.
  const uint32_t random = h.Form->Game().Random.GetState();

  // A payload whose checksum holds but whose content does not fit the quest.
  const auto rewritten = [&](const std::function<void(SavedGame&)>& Change) {
    SaveLimits limits{h.Form->LoadedQuest().LocationCount, h.Form->LoadedQuest().PathCount,
                      h.Form->QuestFingerprint()};
    SavedGame game = DecodeSavedGame(good, bytes, limits);
    Change(game);
    // Encoding computes the checksum anew over the changed game, so the file gets past that check
    // and only the checks of its content can refuse it.
    return EncodeSavedGame(game, h.Form->QuestFingerprint());
  };
  // Bytes is the whole file to restore, and Expected a piece of the message that must name this
  // fault, so that a file refused for another reason still fails the test. Name also becomes part
  // of the file name.
  struct Case {
    const char* Name;
    std::vector<uint8_t> Bytes;
    const char* Expected;
  };
  std::vector<uint8_t> truncated(bytes.begin(), bytes.begin() + bytes.size() / 2);
  std::vector<uint8_t> flipped = bytes;
  // The third byte from the end belongs to the game data, behind the header. Flipping one bit
  // always changes the byte, whatever it held, while setting a fixed value might not.
  flipped[bytes.size() - 3] ^= 0x40;
  std::vector<uint8_t> version = bytes;
  // Byte 8 of the header holds the layout version, and the message is expected to quote the 9.
  version[8] = 9;
  // The first six cases damage raw bytes and must fail on the header, the size or the checksum.
  // The next six are encoded again with a fitting checksum and must fail on their content. The
  // last has one byte too many, which is the same fault as a truncated file: a size other than the
  // header gives.
  const Case cases[] = {
      {"empty", {}, "is not a saved game"},
      {"garbage", std::vector<uint8_t>(300, 0x5A), "is not a saved game"},
      {"truncated", truncated, "the game should take"},
      {"short header", std::vector<uint8_t>(bytes.begin(), bytes.begin() + 12), "header ends"},
      {"flipped byte", flipped, "checksum mismatch"},
      {"version", version, "has version 9"},
      {"game state", rewritten([](SavedGame& g) { g.Screen.Phase = static_cast<GamePhase>(3); }),
       "game state 3"},
      {"path index", rewritten([](SavedGame& g) { g.Screen.CurPath = 99; }), "current path 99"},
      {"answers", rewritten([](SavedGame& g) { g.Screen.Answers.resize(9); }), "answer count 9"},
      {"locations", rewritten([](SavedGame& g) {
         // Both tables get one entry more, so their count no longer fits the number of locations
         // in the quest.
         g.NextText.push_back(1);
         g.CurrentText.emplace_back();
       }),
       "location count"},
      {"next text", rewritten([](SavedGame& g) { g.NextText[1] = 11; }), "next text 11"},
      {"blue span", rewritten([](SavedGame& g) {
         // The span claims 5000 characters from position 1, far more than the short story text
         // has.
         g.Screen.Story.Blue = {{1, 5000}};
       }),
       "blue span length"},
      {"trailing",
       [&] {
         std::vector<uint8_t> b = rewritten([](SavedGame&) {});
         b.push_back(0);
         return b;
       }(),
       "the game should take"},
  };
  for (const Case& c : cases) {
    const std::string file = TempFile(std::string("bad-") + c.Name + ".save");
    WriteBytes(file, c.Bytes);
    // Without this the messages of earlier cases would add up and the count of one would fail from
    // the second case on.
    h.Platform.Messages.clear();
    EXPECT_FALSE(h.Form->RestoreGameCommand(file)) << c.Name;
    ASSERT_EQ(h.MessageTexts().size(), 1u) << c.Name;
    EXPECT_THAT(h.MessageTexts()[0], HasSubstr(c.Expected)) << c.Name;
    EXPECT_THAT(h.MessageTexts()[0], HasSubstr(file)) << c.Name;
    EXPECT_EQ(GameRecord(h), before) << c.Name;
    EXPECT_EQ(h.Form->Game().Random.GetState(), random) << c.Name;
  }
  h.Platform.Messages.clear();
  // A file that is not there fails at opening, before any of its content can be judged.
  EXPECT_FALSE(h.Form->RestoreGameCommand(TempFile("missing.save")));
  EXPECT_THAT(h.MessageTexts(), ::testing::ElementsAre(HasSubstr("Cannot open file")));
  EXPECT_EQ(GameRecord(h), before);
}

TEST(SaveGame, DuringAWaitTheGameIsSavedAsBeforeTheAnswerAndARestoreDropsTheTurn) {
  const std::string save = TempFile("wait.save");
  PlayHarness h;
  h.Load(ChanceQuest());
  h.Start();
  // This is the screen before the first answer; the save made during the wait and the restore
  // during a later wait must both lead back to it.
  const std::string start = GameRecord(h);
  // The result text waits for "Далее": save there.
  h.WaitActions.push_back([&h, &save] { h.Form->SaveGame(save); });
  h.Click(1);
  ASSERT_TRUE(h.Form->RestoreGameCommand(save));
  EXPECT_EQ(GameRecord(h), start);

  // A restore while a turn waits gives that turn up.
  h.WaitActions.push_back([&h, &save] { h.Form->RestoreGameCommand(save); });
  h.Click(1);
  // The turn was dropped in the middle of its own click, so once the click returns nothing may be
  // left waiting and the rest of the turn must not have been applied.
  EXPECT_FALSE(h.Form->WaitingForContinue());
  EXPECT_EQ(GameRecord(h), start);

  // One that is refused leaves the turn waiting as it was.
  std::string waiting;
  std::string afterRefusal;
  h.WaitActions.push_back([&] {
    // Both records are taken inside the wait, because the harness answers the wait afterwards and
    // the turn then runs to its end, as the last check shows.
    waiting = GameRecord(h);
    EXPECT_FALSE(h.Form->RestoreGameCommand(TempFile("missing.save")));
    afterRefusal = GameRecord(h);
    EXPECT_TRUE(h.Form->WaitingForContinue());
  });
  h.Click(1);
  EXPECT_EQ(afterRefusal, waiting);
  EXPECT_FALSE(h.Form->WaitingForContinue());
}

TEST(SaveGame, NothingToSaveOrRestoreOnto) {
  PlayHarness h;
  // Saving is refused in two states: with no quest loaded, and below with a quest loaded but no
  // game started.
  EXPECT_THROW(h.Form->SaveGame(TempFile("none.save")), Exception);
  h.Load(ChanceQuest());
  EXPECT_THROW(h.Form->SaveGame(TempFile("none.save")), Exception);
  // The refusal must come before the file is created, so that no empty save is left behind.
  EXPECT_FALSE(fs::exists(TempFile("none.save")));
}

TEST(Autosave, PathFollowsTheDataFolderOfTheUser) {
  const uint64_t fingerprint = 0x0123456789abcdefull;
  if (TestSystem::OnWindows) {
    // The local application data folder; none known, no autosave.
    {
      ScopedEnv data("LOCALAPPDATA", "C:\\Users\\Анна\\AppData\\Local");
      // The fingerprint becomes 16 lower-case hex digits, the leading zero kept:
      // 0x0123456789abcdef gives 0123456789abcdef.save.
      EXPECT_EQ(PlayerWindow::AutosavePath(fingerprint),
                "C:\\Users\\Анна\\AppData\\Local\\rozez-adored\\autosave\\0123456789abcdef.save");
    }
    for (const std::optional<std::string>& unusable :
         {std::optional<std::string>(), std::optional<std::string>("relative\\data")}) {
      // A variable that is not set and one with a relative path are treated alike: the empty
      // result means there is no place to save to.
      ScopedEnv data("LOCALAPPDATA", unusable);
      EXPECT_EQ(PlayerWindow::AutosavePath(fingerprint), "");
    }
    return;
  }
  {
    ScopedEnv data("XDG_DATA_HOME", "/tmp/rozez-data");
    EXPECT_EQ(PlayerWindow::AutosavePath(fingerprint),
              "/tmp/rozez-data/rozez-adored/autosave/0123456789abcdef.save");
  }
  // HOME is fixed for the whole loop, so the fallback path is known whoever runs the test. An
  // unset, empty or relative XDG_DATA_HOME leads to it.
  ScopedEnv home("HOME", "/home/anna");
  for (const std::optional<std::string>& unusable :
       {std::optional<std::string>(), std::optional<std::string>(""),
        std::optional<std::string>("relative/data")}) {
    ScopedEnv data("XDG_DATA_HOME", unusable);
    EXPECT_EQ(PlayerWindow::AutosavePath(fingerprint),
              "/home/anna/.local/share/rozez-adored/autosave/0123456789abcdef.save");
  }
}

TEST(Autosave, EveryAnswerSavesAndOpeningTheQuestOffersToContinue) {
  const fs::path data = TempFile("xdg");
  // A save left by an earlier run would make the first HasAutosave check fail.
  fs::remove_all(data);
  ScopedEnv env(TestSystem::DataFolderVariable, data.string());
  const QuestBuilder quest = ChanceQuest();
  const std::string file = quest.Save("autosaved.qm");

  std::string last;
  {
    // Each block has its own window, destroyed at the block's end, so the next one opens the quest
    // as a restarted program would and knows only what is on disk.
    PlayHarness h;
    h.LoadFile(file);
    EXPECT_FALSE(h.Form->HasAutosave());
    // Turned on after loading here, and before loading in the blocks below, because the question
    // whether to continue is asked when the quest is opened.
    h.Form->SetAutosave(true);
    h.Start();
    // With no older save to protect, the start itself already writes one, before any answer.
    EXPECT_TRUE(h.Form->HasAutosave());
    h.Click(1);
    last = GameRecord(h);
    EXPECT_TRUE(fs::exists(PlayerWindow::AutosavePath(h.Form->QuestFingerprint())));
  }
  // Yes: the game goes on where it was.
  {
    // Another seed, so that an equal record cannot come from simply starting the same game again.
    PlayHarness h(999);
    h.Form->SetAutosave(true);
    h.Platform.YesNoAnswer = true;
    h.LoadFile(file);
    ASSERT_EQ(h.Platform.Questions.size(), 1u);
    EXPECT_EQ(GameRecord(h), last);
  }
  // No: a new game starts, the name asked as a start asks it; the save
  // keeps the game given up until the new game's first answer.
  {
    PlayHarness h;
    h.Form->SetAutosave(true);
    h.Platform.InputAnswer = "Вера";
    // The path is worked out from the quest file's bytes because this window has not loaded the
    // quest yet and has no fingerprint to give.
    const std::vector<uint8_t> saved =
        FileBytes(PlayerWindow::AutosavePath(Fingerprint(ReadWholeFile(file))));
    h.LoadFile(file);
    ASSERT_EQ(h.Platform.Questions.size(), 1u);
    EXPECT_EQ(h.Platform.InputQueries.size(), 1u);
    EXPECT_TRUE(h.Form->GameInProgress());
    EXPECT_EQ(WideToAnsi(h.Form->Game().Ranger), "Вера");
    // The screen must show the new game and not the notice that a loaded quest displays before it
    // is started.
    EXPECT_NE(h.TextUtf8(), "Квест загружен. Можно начинать играть.");
    EXPECT_EQ(FileBytes(PlayerWindow::AutosavePath(h.Form->QuestFingerprint())), saved);
    h.Click(1);
    EXPECT_NE(FileBytes(PlayerWindow::AutosavePath(h.Form->QuestFingerprint())), saved);
  }
  // Off (scripted play): no question.
  {
    PlayHarness h;
    h.LoadFile(file);
    EXPECT_TRUE(h.Platform.Questions.empty());
  }
}

TEST(Autosave, ClosingSavesAndAFinishedGameRemovesItsSave) {
  const fs::path data = TempFile("xdg-close");
  fs::remove_all(data);
  ScopedEnv env(TestSystem::DataFolderVariable, data.string());
  QuestBuilder q;
  q.Start(1, u"Начало");
  q.Success(2, u"Конец");
  q.AddPath(1, 2, u"Закончить");
  PlayHarness h;
  h.Load(q, "short.qm");
  h.Start();
  const std::string file = PlayerWindow::AutosavePath(h.Form->QuestFingerprint());
  // Autosave is still off at this point, so starting the game has written nothing, and the file
  // found below can only come from closing.
  EXPECT_FALSE(fs::exists(file));
  h.Form->SetAutosave(true);
  h.Platform.CloseByUser();
  EXPECT_TRUE(fs::exists(file));

  PlayHarness g;
  g.Form->SetAutosave(true);
  g.Load(q, "short.qm");
  g.Start();
  g.Click(1);
  EXPECT_TRUE(fs::exists(file));
  // After the first answer the save still exists, since the final text is yet to be confirmed;
  // this click ends the game, and a finished game leaves nothing to continue.
  g.Click(1); // the final text
  EXPECT_FALSE(fs::exists(file));
}

TEST(Autosave, TheGameBeforeARestartStaysSavedUntilTheNewGamesFirstAnswer) {
  const fs::path data = TempFile("xdg-restart");
  fs::remove_all(data);
  ScopedEnv env("XDG_DATA_HOME", data.string());
  const std::string quest = ChanceQuest().Save("restart.qm");
  PlayHarness h;
  h.Form->SetAutosave(true);
  h.LoadFile(quest);
  h.Start("Ольга");
  Play(h, 3);
  const std::string played = GameRecord(h);
  const std::string file = PlayerWindow::AutosavePath(h.Form->QuestFingerprint());
  // The bytes of the save are kept, not just the fact that it exists: an overwritten file would
  // exist as well.
  const std::vector<uint8_t> saved = FileBytes(file);

  h.Start("Вера");
  // Unlike a start with no save on disk, this start must leave the file alone until the new game
  // has an answer of its own.
  EXPECT_EQ(FileBytes(file), saved);
  h.Platform.CloseByUser(); // closing before an answer keeps it too
  EXPECT_EQ(FileBytes(file), saved);

  PlayHarness g;
  g.Form->SetAutosave(true);
  g.Platform.YesNoAnswer = true;
  g.LoadFile(quest);
  // The game offered on reopening is the one before the restart, not the new one that was closed
  // unanswered.
  EXPECT_EQ(GameRecord(g), played);
  g.Platform.YesNoAnswer = false;
  g.Start("Вера");
  g.Click(1);
  EXPECT_NE(FileBytes(file), saved);
}

TEST(Autosave, ScriptedPlayWritesNothing) {
  const fs::path data = TempFile("xdg-off");
  fs::remove_all(data);
  ScopedEnv env(TestSystem::DataFolderVariable, data.string());
  PlayHarness h;
  h.Load(ChanceQuest());
  h.Start();
  h.Click(1);
  h.Platform.CloseByUser();
  // Not even the data folder may appear, which is stricter than finding no save in it.
  EXPECT_FALSE(fs::exists(data));
}

TEST(Autosave, AFolderThatCannotBeWrittenIsReportedOncePerQuest) {
  const std::string blocker = TempFile("not-a-folder");
  // A plain file stands where a parent folder is needed, so creating folders below it fails even
  // for a user whom access rights would not stop.
  WriteBytes(blocker, {1});
  ScopedEnv env(TestSystem::DataFolderVariable, blocker + "/data");
  PlayHarness h;
  h.Form->SetAutosave(true);
  h.Load(ChanceQuest());
  h.Start();
  h.Click(1);
  h.Click(1);
  std::vector<std::string> failures;
  for (const std::string& text : h.MessageTexts()) {
    // A match at position 0 means the text begins with these words; other messages are left out of
    // the count. Two answers were given, so a report on each failed save would make more than one.
    if (text.rfind("Не удалось сохранить игру автоматически", 0) == 0) {
      failures.push_back(text);
    }
  }
  ASSERT_EQ(failures.size(), 1u);
  // The folder is named, not the file that was never reached.
  // Folders below the data folder are joined with the system's separator.
  const std::string separator = TestSystem::OnWindows ? "\\" : "/";
  EXPECT_THAT(failures[0],
              ::testing::EndsWith("\n\nCannot create folder " + blocker + "/data" + separator +
                                  "rozez-adored" + separator + "autosave: " + blocker +
                                  " exists and is not a folder"));
  // The failed saves must not stop the game: it still offers answers.
  EXPECT_FALSE(h.Answers().empty());
}

TEST(SaveGame, AWriteFailingAtAnyStepKeepsTheOldSaveAndIsReportedOnce) {
  PlayHarness h;
  h.Load(ChanceQuest());
  h.Start();
  const std::string file = TempFile("steps.save");
  ASSERT_TRUE(h.Form->SaveGameCommand(file));
  const std::vector<uint8_t> old = FileBytes(file);
  // The game moves on, so a write that got through despite the failure would give a file different
  // from the old one.
  h.Click(1);
  for (const WriteStep step :
       {WriteStep::Open, WriteStep::Write, WriteStep::Flush, WriteStep::Close, WriteStep::Rename}) {
    SCOPED_TRACE(static_cast<int>(step));
    h.Platform.Messages.clear();
    // Set again for each step, as it makes just the next write fail. Whatever the step, from
    // opening to the final rename, the user sees the same message and the old bytes stay.
    FailNextWriteAt(step, EIO);
    EXPECT_FALSE(h.Form->SaveGameCommand(file));
    EXPECT_THAT(h.MessageTexts(),
                ::testing::ElementsAre("Не удалось сохранить игру в «" + FileBaseName(file) +
                                       "».\n\nCannot write file " + file + ": Input/output error"));
    EXPECT_EQ(h.Platform.Messages[0].Kind, MessageKind::Error);
    EXPECT_EQ(FileBytes(file), old);
  }
}

TEST(SaveGame, AnyDamagedByteBehindAValidChecksumIsRefusedOrPlaysSafely) {
  // Every byte of the game in turn set to 0xFF, the checksum made to fit:
  // the reader must refuse the file or give a game that restores and plays
  // without reading outside any table.
  const std::string save = TempFile("bytes.save");
  PlayHarness h;
  h.Load(ChanceQuest());
  h.Start();
  h.Click(1);
  h.Form->SaveGame(save);
  const std::vector<uint8_t> bytes = FileBytes(save);
  // The game data begins after 32 bytes, and the last 8 of these, from offset 24, hold its
  // checksum. The header is left out of the damage because the checksum would not cover it.
  constexpr size_t header = 32;
  int refused = 0;
  for (size_t at = header; at < bytes.size(); ++at) {
    std::vector<uint8_t> damaged = bytes;
    damaged[at] = 0xFF;
    const uint64_t checksum =
        Fingerprint(std::vector<uint8_t>(damaged.begin() + header, damaged.end()));
    for (int k = 0; k < 8; ++k) {
      // The checksum is stored lowest byte first: 0x0102030405060708 puts 08 at offset 24 and 01
      // at offset 31.
      damaged[24 + k] = static_cast<uint8_t>(checksum >> (8 * k));
    }
    WriteBytes(save, damaged);
    h.Platform.Messages.clear();
    // Either result is accepted. A byte may be harmless, or may have been 0xFF already, and then
    // the game must bear being played; otherwise exactly one message must call the file corrupt.
    if (h.Form->RestoreGameCommand(save)) {
      // The steps read from the file, and one taken after the restore.
      h.Form->StepBack();
      h.Click(1);
      h.Platform.Click(h.Form->Controls().BackButton);
      h.Form->StepBack();
    } else {
      ++refused;
      ASSERT_EQ(h.MessageTexts().size(), 1u) << at;
      EXPECT_THAT(h.MessageTexts()[0], HasSubstr("Corrupt save file")) << at;
    }
  }
  // Guards the test itself: a reader that checked nothing would otherwise pass as long as play did
  // not crash.
  EXPECT_GT(refused, 0);
}

TEST(SaveGame, EveryFileTheWindowWritesRefusesAFolderStandingInItsPlace) {
  const fs::path data = TempFile("xdg-folders");
  fs::remove_all(data);
  ScopedEnv env(TestSystem::DataFolderVariable, data.string());
  const std::string quest = ChanceQuest().Save("folders.qm");
  PlayHarness h;
  h.Form->SetAutosave(true);
  const std::string save = TempFile("folder.save");
  const std::string log = TempFile("folder.txt");
  for (const std::string& folder : {h.Form->PathConfigFile(), save, log}) {
    // An earlier run may have left a regular file of this name, on which creating the folder would
    // fail.
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  h.LoadFile(quest);
  const std::string autosave = PlayerWindow::AutosavePath(h.Form->QuestFingerprint());
  // This folder can be made only now, since the path depends on the fingerprint of the loaded
  // quest. It must stand before the start, which writes the first autosave.
  fs::create_directories(autosave);
  h.Start();
  h.Click(1);
  EXPECT_FALSE(h.Form->SaveGameCommand(save));
  // The story log reports its failure by an exception, while the save command returns false and
  // shows a message.
  EXPECT_THAT([&] { h.Form->SaveStoryLog(log); },
              ::testing::ThrowsMessage<EInOutError>(log + " is not a regular file"));

  const auto endsWith = [](const std::string& Tail) { return ::testing::EndsWith(Tail); };
  // Other messages may be among them; these three must be.
  EXPECT_THAT(h.MessageTexts(),
              ::testing::IsSupersetOf(
                  {endsWith("\n\n" + h.Form->PathConfigFile() + " is not a regular file"),
                   endsWith("\n\n" + autosave + " is not a regular file"),
                   endsWith("\n\n" + save + " is not a regular file")}));
  for (const std::string& folder : {h.Form->PathConfigFile(), save, log, autosave}) {
    // An empty folder shows that it was neither replaced by a file nor used to hold a temporary
    // one.
    EXPECT_TRUE(fs::is_directory(folder) && fs::is_empty(folder)) << folder;
  }
  EXPECT_FALSE(h.Answers().empty());
  fs::remove_all(data);
  // The folders are removed so that a later test can write regular files under these names.
  for (const std::string& folder : {h.Form->PathConfigFile(), save, log}) {
    fs::remove_all(folder);
  }
}
