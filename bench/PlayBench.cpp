// One click and one whole game on the maximal quest (bench/quests), and one
// click that sets off a chain of 2400 automatic paths.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

#include "app/Headless.h"
#include "app/PlayerWindow.h"
#include "formula/SharedRandom.h"
#include "quest/Quest.h"
#include "quest/QuestWriter.h"
#include "quests/MaximalQuest.h"
#include "support/MessageText.h"

namespace {

// The quest files of a run, and the folder memory the window writes beside
// each, go when the run ends.
struct RunFiles {
  std::vector<std::string> Quests;
  // The error_code overloads matter here: a .cfg may not exist, and an exception leaving a
  // destructor would end the program.
  ~RunFiles() {
    for (const std::string& quest : Quests) {
      std::error_code ignored;
      std::filesystem::remove(quest, ignored);
      std::filesystem::remove(quest + ".cfg", ignored);
    }
  }
};

RunFiles& FilesOfThisRun() {
  static RunFiles files;
  return files;
}

// The maximal quest (with Chain, its loop of automatic paths) as a file of
// this run.
std::string MakeQuest(bool chain) {
  const std::unique_ptr<Quest> game = MakeMaximalQuest(chain);
  // The process id keeps two runs at once from sharing a file, and the suffix keeps this run's two
  // quests apart.
  const std::string file =
      (std::filesystem::temp_directory_path() /
       ("rozez-bench-" + std::to_string(getpid()) + (chain ? "-chain" : "") + ".qm"))
          .string();
  SaveQuestToFile(*game, file);
  FilesOfThisRun().Quests.push_back(file);
  return file;
}

struct Player {
  // Declared before Form so that it outlives the window, which is built on it.
  HeadlessPlatform Platform;
  std::unique_ptr<PlayerWindow> Form;

  explicit Player(const std::string& quest) {
    Form = std::make_unique<PlayerWindow>(Platform, 12345);
    Form->SetPathConfigFile(quest + ".cfg");
    Form->ContinueEveryWait();
    Platform.Window().Show();
    // The answer must be in place before the click that opens the dialog; likewise InputAnswer
    // before Start().
    Platform.OpenDialogAnswer = quest;
    Platform.Click(Form->Controls().LoadButton);
    Platform.InputAnswer = "Bench";
  }
  void Start() { Platform.Click(Form->Controls().StartButton); }
  int VisibleAnswers() const {
    int count = 0;
    for (int k = 1; k <= 8; ++k) {
      count += Form->Controls().AnswerLabels[k]->Visible() ? 1 : 0;
    }
    return count;
  }
};

const std::string& MaximalQuest() {
  // The library may call a benchmark function several times while it settles on an iteration
  // count; the static has the file written just once.
  static const std::string file = [] {
    LoadMessageTexts();
    return MakeQuest(false);
  }();
  return file;
}

const std::string& ChainQuest() {
  static const std::string file = [] {
    LoadMessageTexts();
    return MakeQuest(true);
  }();
  return file;
}

void BM_OneClick(benchmark::State& state) {
  Player player(MaximalQuest());
  player.Start();
  for (auto _ : state) {
    // Taking the first answer each time can end the game. The restart is kept off the clock, but
    // this check is timed with the click.
    if (player.VisibleAnswers() == 0) {
      state.PauseTiming();
      player.Start();
      state.ResumeTiming();
    }
    player.Platform.Click(player.Form->Controls().AnswerLabels[1]);
  }
}
BENCHMARK(BM_OneClick)->Unit(benchmark::kMicrosecond);

void BM_ClickIntoAChainOf2400AutomaticPaths(benchmark::State& state) {
  Player player(ChainQuest());
  for (auto _ : state) {
    // Each iteration needs a fresh game, since it is the start location's first answer that enters
    // the loop.
    state.PauseTiming();
    player.Start();
    state.ResumeTiming();
    player.Platform.Click(player.Form->Controls().AnswerLabels[1]);
  }
}
BENCHMARK(BM_ClickIntoAChainOf2400AutomaticPaths)->Unit(benchmark::kMillisecond);

void BM_RandomPlaythrough(benchmark::State& state) {
  Player player(MaximalQuest());
  // Seeded once outside the loop, so the draws run on from game to game, yet each call repeats the
  // same sequence.
  RandomGenerator choices;
  choices.Seed(99);
  int64_t clicks = 0;
  for (auto _ : state) {
    player.Start();
    // The cap bounds a game that wanders without reaching an end.
    for (int step = 0; step < 500; ++step) {
      const int answers = player.VisibleAnswers();
      if (answers == 0) {
        break;
      }
      // With 3 answers showing, a draw of 0..2 becomes label 1..3, which relies on the visible
      // labels filling up from the first.
      player.Platform.Click(player.Form->Controls().AnswerLabels[choices.Random(answers) + 1]);
      ++clicks;
    }
  }
  state.counters["clicks"] =
      benchmark::Counter(static_cast<double>(clicks), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_RandomPlaythrough)->Unit(benchmark::kMillisecond);

} // namespace
