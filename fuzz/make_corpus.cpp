// Writes the seed quests of the quest-reader and play targets: one small
// quest that uses every kind of record, in each of the 13 file versions, so
// that the fuzzer starts from files the reader accepts whole.
//
// The save-file target starts from saves of games of the sample quest.
//
//   fuzz_make_corpus OUTDIR   writes OUTDIR/quest_reader/*.qm, OUTDIR/play/*.bin,
//                             OUTDIR/save_file/*.bin, OUTDIR/save_header/*.sav
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "SampleQuests.h"
#include "app/Headless.h"
#include "app/PlayerWindow.h"
#include "play/SaveFile.h"
#include "quest/Quest.h"
#include "quest/QuestWriter.h"
#include "support/MessageText.h"

using namespace SampleQuests;

namespace {

void WriteFile(const std::filesystem::path& name, const std::vector<uint8_t>& bytes) {
  std::ofstream out(name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    throw std::runtime_error("cannot write " + name.string());
  }
}

// The game part of saves made along a walk of the sample quest (the header
// the save-file target puts before each input is left off).
void WriteSaveSeeds(const std::filesystem::path& out, const Quest& quest) {
  const std::filesystem::path questFile = out / "save_file" / "quest.qm";
  SaveQuestToFile(quest, questFile.string());
  HeadlessPlatform platform;
  PlayerWindow form(platform, 1);
  form.SetPathConfigFile((out / "save_file" / "path.cfg").string());
  form.ContinueEveryWait();
  platform.Window().Show();
  platform.OpenDialogAnswer = questFile.string();
  platform.InputAnswer = "Seed";
  platform.Click(form.Controls().LoadButton);
  platform.Click(form.Controls().StartButton);
  for (const int label : {0, 1, 2, 1, 1}) {
    if (label > 0) {
      platform.Click(form.Controls().AnswerLabels[label]);
    }
    const std::string name = (out / "save_file" / "game.sav").string();
    form.SaveGame(name);
    const std::vector<uint8_t> save = ReadWholeFile(name);
    const std::vector<uint8_t> game(save.begin() + 32, save.end());
    static int count = 0;
    WriteFile(out / "save_file" / ("game" + std::to_string(++count) + ".bin"), game);
    // The save-header target takes the whole file.
    WriteFile(out / "save_header" / ("game" + std::to_string(count) + ".sav"), save);
    std::filesystem::remove(name);
  }
  std::filesystem::remove(questFile);
  std::filesystem::remove(form.PathConfigFile());
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_make_corpus OUTDIR\n");
    return 2;
  }
  try {
    LoadMessageTexts();
    const std::filesystem::path out = argv[1];
    std::filesystem::create_directories(out / "quest_reader");
    std::filesystem::create_directories(out / "play");
    std::filesystem::create_directories(out / "save_file");
    std::filesystem::create_directories(out / "save_header");
    for (const auto& [name, build] :
         {std::pair{"endless", &BuildEndlessAutomaticPaths},
          std::pair{"critical", &BuildCriticalFailure}, std::pair{"twostarts", &BuildTwoStarts}}) {
      auto quest = std::make_unique<Quest>();
      build(*quest);
      for (const int32_t version : {OldestQuestVersion, NewestQuestVersion}) {
        std::vector<uint8_t> input = WriteQuest(*quest, version);
        WriteFile(out / "quest_reader" / (name + std::to_string(version % 100) + ".qm"), input);
        for (const uint8_t action : {0, 0, 0, 9, 0, 8, 0, 0}) {
          input.push_back(action);
        }
        WriteFile(out / "play" / (name + std::to_string(version % 100) + ".bin"), input);
      }
    }
    auto game = std::make_unique<Quest>();
    BuildSampleQuest(*game);
    WriteSaveSeeds(out, *game);
    for (int32_t version = OldestQuestVersion; version <= NewestQuestVersion; ++version) {
      const std::vector<uint8_t> quest = WriteQuest(*game, version);
      const std::string name = "v" + std::to_string(version - OldestQuestVersion + 11);
      WriteFile(out / "quest_reader" / (name + ".qm"), quest);
      // Play inputs: the quest, then the seed byte and a walk of clicks
      // (answer labels by number, 8 the start button, 9 a step back).
      for (const std::vector<uint8_t>& walk :
           {std::vector<uint8_t>{1, 0, 0, 0, 0}, std::vector<uint8_t>{7, 1, 0, 0, 9, 0, 2, 8, 0}}) {
        std::vector<uint8_t> input = quest;
        input.insert(input.end(), walk.begin(), walk.end());
        WriteFile(out / "play" / (name + "-" + std::to_string(walk.size()) + ".bin"), input);
      }
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "fuzz_make_corpus: %s\n", error.what());
    return 1;
  }
  return 0;
}
