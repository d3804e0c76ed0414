// Save and restore in the middle of generated games, pinned: the save
// file's bytes and the game played on after a restore are compared with
// hashes recorded in tests/data/pinned/saves.txt, and a save file written
// by an earlier build (kept in tests/data/pinned/) still restores to the
// same game. ROZEZ_PIN_UPDATE=1 rewrites the table.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>

#include "PinnedTables.h"
#include "play/PlayHarness.h"
#include "play/SaveFile.h"
#include "quest/GeneratedQuest.h"

namespace {

namespace fs = std::filesystem;

using PinnedTables::Hex;
using PinnedTables::ReadTable;
using PinnedTables::Updating;
const fs::path PinnedFolder = PinnedTables::Folder;

// What the player sees, as scripted play writes it down.
std::string Screen(const PlayHarness& h) {
  std::ostringstream out;
  out << h.TextUtf8() << "|";
  for (const auto& [start, length] : h.Blue()) {
    out << start << "," << length << ";";
  }
  out << "|" << h.PanelText() << "|";
  for (int k = 1; k <= PlayerWindow::MaxAnswers; ++k) {
    const Label* label = h.Form->Controls().AnswerLabels[k];
    if (label->Visible()) {
      out << label->Caption() << (label->Enabled() ? "" : " (off)") << ";";
    }
  }
  out << "|" << static_cast<int32_t>(h.Form->Game().Phase) << " " << h.Form->Game().CurLocation
      << " " << h.Form->Game().Days << " :";
  for (int i = 1; i <= PlayerWindow::ParameterCount; ++i) {
    out << " " << h.Form->Game().ParValues[i];
  }
  return out.str() + "\n";
}

// Clicks drawn from Draws, each screen appended to Record.
void Play(PlayHarness& h, std::mt19937& Draws, int Clicks, std::string& Record) {
  for (int k = 0; k < Clicks && !h.Answers().empty(); ++k) {
    const int count = static_cast<int>(h.Answers().size());
    h.Click(Draws() % 3 == 0 ? static_cast<int>(Draws() % count) + 1 : 1);
    Record += Screen(h);
  }
}

TEST(PinnedSaves, RestoredGamesPlayOnAsRecorded) {
  const fs::path tableFile = PinnedFolder / "saves.txt";
  std::map<std::string, std::string> table = ReadTable(tableFile);
  for (uint32_t seed = 1; seed <= 10; ++seed) {
    const GeneratedQuest quest(seed);
    const std::string questFile = quest.Builder().Save("pinned-save.qm");
    const std::string saveFile = PlayHarness::TempPath("pinned.save");
    std::mt19937 draws(seed);

    PlayHarness first(seed);
    first.LoadFile(questFile);
    first.Start("Тест");
    std::string before;
    Play(first, draws, 6, before);
    if (first.Answers().empty()) {
      continue; // the game ended before there was anything to save
    }
    first.Form->SaveGame(saveFile);
    // The quest's file name in the save holds the test's process number.
    SavedGame game =
        DecodeSavedGame(saveFile, ReadWholeFile(saveFile),
                        {first.Form->LoadedQuest().LocationCount,
                         first.Form->LoadedQuest().PathCount, first.Form->QuestFingerprint()});
    game.QuestName.clear();
    const std::vector<uint8_t> encoded = EncodeSavedGame(game, first.Form->QuestFingerprint());
    const std::string saved(encoded.begin(), encoded.end());
    const std::mt19937 afterSave = draws;
    std::string played;
    Play(first, draws, 12, played);

    PlayHarness second(seed + 100);
    second.LoadFile(questFile);
    second.Form->RestoreGame(saveFile);
    std::mt19937 sameDraws = afterSave;
    std::string replayed;
    Play(second, sameDraws, 12, replayed);
    EXPECT_EQ(replayed, played) << "quest " << seed;

    const std::string key = "generated" + std::to_string(seed);
    const std::string measured =
        Hex(Fingerprint(std::vector<uint8_t>(saved.begin(), saved.end()))) + " " +
        Hex(Fingerprint(std::vector<uint8_t>(before.begin(), before.end()))) + " " +
        Hex(Fingerprint(std::vector<uint8_t>(played.begin(), played.end())));
    if (Updating()) {
      table[key] = measured;
      if (seed == 1) {
        // One save of today's format is kept whole, to be restored later.
        std::ofstream(PinnedFolder / "generated1.save", std::ios::binary | std::ios::trunc)
            << saved;
      }
    } else {
      ASSERT_TRUE(table.count(key)) << key << " is not in saves.txt";
      EXPECT_EQ(measured, table[key]) << key;
    }
  }
  if (Updating()) {
    std::ofstream out(tableFile, std::ios::binary | std::ios::trunc);
    for (const auto& [key, hash] : table) {
      out << key << '\t' << hash << '\n';
    }
  }
}

TEST(PinnedSaves, AnEarlierSaveFileStillRestores) {
  if (Updating()) {
    GTEST_SKIP() << "the save file is being rewritten";
  }
  const GeneratedQuest quest(1);
  const std::string questFile = quest.Builder().Save("pinned-old-save.qm");
  const std::map<std::string, std::string> table = ReadTable(PinnedFolder / "saves.txt");
  ASSERT_TRUE(table.count("generated1"));
  const std::string& pinned = table.at("generated1");
  // The first layout kept no steps back; today's keeps them.
  for (const auto& [name, stepsBack] :
       {std::pair{"generated1-version1.save", false}, std::pair{"generated1.save", true}}) {
    const std::string saveFile = PlayHarness::TempPath("old.save");
    fs::copy_file(PinnedFolder / name, saveFile, fs::copy_options::overwrite_existing);
    // The clicks before the save, played again, bring the script's draws to
    // where they stood when the file was written.
    std::mt19937 draws(1);
    {
      PlayHarness scratch(1);
      scratch.LoadFile(questFile);
      scratch.Start("Тест");
      std::string ignored;
      Play(scratch, draws, 6, ignored);
    }
    PlayHarness h(77);
    h.LoadFile(questFile);
    h.Form->RestoreGame(saveFile);
    EXPECT_EQ(h.Form->CanStepBack(), stepsBack) << name;
    std::string played;
    Play(h, draws, 12, played);
    EXPECT_EQ(Hex(Fingerprint(std::vector<uint8_t>(played.begin(), played.end()))),
              pinned.substr(pinned.rfind(' ') + 1))
        << name;
  }
}

} // namespace
