// One click and one whole game on a generated quest of the largest size the
// format allows: 400 locations, 1200 paths with a condition on every path,
// 48 active parameters; and one click that sets off a chain of 2400
// automatic paths.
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
#include "support/CodePage.h"
#include "support/MessageText.h"

namespace {

std::u16string Wide(const std::string& text) {
  return AnsiToWide(text);
}

Location& AddLocation(Quest& game, int32_t number, const std::string& text) {
  const int32_t slot = ++game.LocationCount;
  game.Locations[slot] = std::make_unique<Location>();
  Location& location = *game.Locations[slot];
  location.Number = number;
  location.Texts[1].Text = Wide(text);
  location.Texts[2].Text = Wide(text + " (again, [p3])");
  return location;
}

Path& AddPath(Quest& game, int32_t from, int32_t to, const std::string& answer) {
  const int32_t slot = ++game.PathCount;
  game.Paths[slot] = std::make_unique<Path>(slot, to, from);
  Path& path = *game.Paths[slot];
  path.AnswerText.Text = Wide(answer);
  path.PassLimit = 0;
  path.Condition.Text = Wide("[p" + std::to_string(slot % 48 + 1) + "] >= 0 and [1..3] > 0");
  for (int32_t i = 1; i <= 48; ++i) {
    path.Deltas[i].GateMin = -1000;
    path.Deltas[i].GateMax = 1000;
  }
  path.Deltas[slot % 48 + 1].Amount = slot % 2 == 0 ? 1 : -1;
  return path;
}

// The quest files of a run, and the folder memory the window writes beside
// each, go when the run ends.
struct RunFiles {
  std::vector<std::string> Quests;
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

// Locations 1..400 (1 the start, 400 the success); three answers out of
// every location but the last, with conditions and changes. With Chain, the
// start's first answer leads into an endless loop of automatic paths.
std::string MakeQuest(bool chain) {
  auto game = std::make_unique<Quest>();
  for (int32_t i = 1; i <= 48; ++i) {
    Parameter& p = game->Parameters[i];
    p.Active = 1;
    p.Min = -100;
    p.Max = 100;
    p.StartRange.Clear();
    p.StartRange.AddInterval(0, 10);
    p.ViewStrings[1].From = -100;
    p.ViewStrings[1].To = 100;
    p.ViewStrings[1].Text.Text = Wide("Параметр " + std::to_string(i) + ": <>");
  }
  for (int32_t n = 1; n <= 400; ++n) {
    Location& location = AddLocation(*game, n, "Место " + std::to_string(n) + ", [p1] и {[p2]+1}");
    location.IsStart = n == 1 ? 1 : 0;
    location.IsSuccess = n == 400 ? 1 : 0;
    location.Deltas[n % 48 + 1].Amount = 1;
  }
  if (chain) {
    AddPath(*game, 1, 2, "В круг");
    AddPath(*game, 2, 3, "");
    AddPath(*game, 3, 2, "");
  }
  for (int32_t n = 1; game->PathCount < 1200; n = n % 399 + 1) {
    if (chain && (n == 2 || n == 3)) {
      continue;
    }
    const int32_t k = game->PathCount % 3;
    AddPath(*game, n, (n * 7 + k * 13) % 400 + 1, "Ответ " + std::to_string(k + 1));
  }
  const std::string file =
      (std::filesystem::temp_directory_path() /
       ("rozez-bench-" + std::to_string(getpid()) + (chain ? "-chain" : "") + ".qm"))
          .string();
  SaveQuestToFile(*game, file);
  FilesOfThisRun().Quests.push_back(file);
  return file;
}

struct Player {
  HeadlessPlatform Platform;
  std::unique_ptr<PlayerWindow> Form;

  explicit Player(const std::string& quest) {
    Form = std::make_unique<PlayerWindow>(Platform, 12345);
    Form->SetPathConfigFile(quest + ".cfg");
    Form->ContinueEveryWait();
    Platform.Window().Show();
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
    state.PauseTiming();
    player.Start();
    state.ResumeTiming();
    player.Platform.Click(player.Form->Controls().AnswerLabels[1]);
  }
}
BENCHMARK(BM_ClickIntoAChainOf2400AutomaticPaths)->Unit(benchmark::kMillisecond);

void BM_RandomPlaythrough(benchmark::State& state) {
  Player player(MaximalQuest());
  RandomGenerator choices;
  choices.Seed(99);
  int64_t clicks = 0;
  for (auto _ : state) {
    player.Start();
    for (int step = 0; step < 500; ++step) {
      const int answers = player.VisibleAnswers();
      if (answers == 0) {
        break;
      }
      player.Platform.Click(player.Form->Controls().AnswerLabels[choices.Random(answers) + 1]);
      ++clicks;
    }
  }
  state.counters["clicks"] =
      benchmark::Counter(static_cast<double>(clicks), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_RandomPlaythrough)->Unit(benchmark::kMillisecond);

} // namespace
