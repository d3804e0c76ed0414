// Writes the seed quests of the quest-reader and play targets: one small
// quest that uses every kind of record, in each of the 13 file versions, so
// that the fuzzer starts from files the reader accepts whole.
//
//   fuzz_make_corpus OUTDIR   writes OUTDIR/quest_reader/*.qm, OUTDIR/play/*.bin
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

#include "quest/GameContent.h"
#include "quest/QuestWriter.h"
#include "support/MessageText.h"

namespace {

void SetParameter(TGame& game, int32_t n, const std::u16string& name, int32_t min, int32_t max,
                  int32_t criticalKind) {
  TParameter& p = game.Parameters[n];
  p.Active = 1;
  p.Name.Text = name;
  p.Min = min;
  p.Max = max;
  p.StartValue = min + 1;
  p.CriticalKind = criticalKind;
  p.CriticalAtMin = criticalKind == 1 ? 1 : 0;
  p.CriticalMessage.Text = name + u" <> !";
  p.ViewText.Text = name + u": <>";
  p.ViewStringCount = 2;
  p.ViewStrings[1].From = min;
  p.ViewStrings[1].To = (min + max) / 2;
  p.ViewStrings[1].Text.Text = name + u" low <>";
  p.ViewStrings[2].From = (min + max) / 2 + 1;
  p.ViewStrings[2].To = max;
  p.ViewStrings[2].Text.Text = name + u" high <>";
  p.StartRange.Clear();
  p.StartRange.AddInterval(min + 1, min + 3);
  p.StartRange.AddInterval(p.StartValue, p.StartValue);
}

TLocation& AddLocation(TGame& game, int32_t number, const std::u16string& text) {
  const int32_t slot = ++game.LocationCount;
  game.Locations[slot] = std::make_unique<TLocation>();
  TLocation& location = *game.Locations[slot];
  location.Number = number;
  location.Texts[1].Text = text;
  return location;
}

TPath& AddPath(TGame& game, int32_t from, int32_t to, const std::u16string& answer) {
  const int32_t slot = ++game.PathCount;
  game.Paths[slot] = std::make_unique<TPath>(slot, to, from);
  TPath& path = *game.Paths[slot];
  path.AnswerText.Text = answer;
  path.PassLimit = 0;
  // Gates admit every value, so that only the conditions below decide.
  for (int32_t i = 1; i <= TPath::DeltaCount; ++i) {
    path.Deltas[i].GateMin = std::numeric_limits<int32_t>::min();
    path.Deltas[i].GateMax = std::numeric_limits<int32_t>::max();
  }
  return path;
}

void BuildSampleQuest(TGame& game) {
  game.QuestDescription.Text = u"Hello <Ranger>, <Money> on <ToPlanet>, {[p1]*2} [p2]";
  game.QuestSuccessGovMessage.Text = u"Well done, <Ranger>";
  game.QuestTargetName.Text = u"target";
  SetParameter(game, 1, u"Gold", 0, 100, 2);
  SetParameter(game, 2, u"Health", 0, 10, 1);
  SetParameter(game, 3, u"Secret", -5, 5, 0);
  game.Parameters[3].Hidden = 1;
  game.Parameters[2].ShowAtZero = 0;

  TLocation& start = AddLocation(game, 1, u"Start <Date> {[p1]+[1..3]}<br><clr>[p2]<clrEnd>");
  start.IsStart = 1;
  start.Deltas[1].Amount = 5;
  start.Deltas[2].ViewChange = 1;

  TLocation& hall = AddLocation(game, 2, u"Hall one [p1]");
  hall.Texts[2].Text = u"Hall two {[p2] mod 3}";
  hall.Texts[3].Text = u"Hall three";
  hall.TextByFormula = 1;
  hall.TextFormula.Text = u"[p1] mod 3 + 1";
  hall.DayCost = 1;
  hall.Deltas[2].IsFormula = 1;
  hall.Deltas[2].Formula.Text = u"[p2]-[1h2]";
  hall.Deltas[3].IsAssign = 1;
  hall.Deltas[3].Amount = -2;

  AddLocation(game, 3, u"You won in <Day> days").IsSuccess = 1;
  AddLocation(game, 4, u"You lost").IsFail = 1;
  TLocation& corridor = AddLocation(game, 5, u"");
  corridor.Deltas[1].IsPercent = 1;
  corridor.Deltas[1].Amount = 10;

  TPath& onward = AddPath(game, 1, 2, u"Go on");
  onward.Condition.Text = u"[p1]>2 and [p2]<>0";
  onward.ResultText.Text = u"You walk <Money>";
  onward.ShowOrder = 1;
  AddPath(game, 1, 5, u"Detour").Probability = 0.5;
  AddPath(game, 1, 5, u"Detour").Probability = 0.5;
  TPath& automatic = AddPath(game, 5, 2, u"");
  automatic.DayCost = 2;
  TPath& win = AddPath(game, 2, 3, u"Win");
  win.Condition.Text = u"[p1] in [10..100]";
  win.Deltas[1].CriticalText.Text = u"Rich!";
  TPath& lose = AddPath(game, 2, 4, u"Lose");
  lose.PassLimit = 2;
  lose.Deltas[2].ValueGate.Include = 0;
  lose.Deltas[2].ValueGate.Add(7);
  lose.Deltas[2].Amount = -3;
  TPath& back = AddPath(game, 2, 1, u"Back");
  back.Deltas[1].ModGate.Add(2);
  back.Deltas[1].GateMask = 0;
  back.AlwaysShow = 1;
}

// Quests at the limits of play, each built on an empty quest.
void BuildEndlessAutomaticPaths(TGame& game) {
  SetParameter(game, 1, u"Steps", 0, 1000000, 0);
  AddLocation(game, 1, u"").IsStart = 1;
  AddLocation(game, 2, u"");
  AddPath(game, 1, 2, u"").Deltas[1].Amount = 1;
  AddPath(game, 2, 1, u"").DayCost = 1;
}

void BuildCriticalFailure(TGame& game) {
  SetParameter(game, 1, u"Air", 0, 3, 1);
  game.Parameters[1].StartRange.Clear();
  game.Parameters[1].StartRange.AddInterval(3, 3);
  TLocation& start = AddLocation(game, 1, u"Breathe <>");
  start.IsStart = 1;
  TLocation& room = AddLocation(game, 2, u"Less air");
  room.Deltas[1].Amount = -1;
  AddPath(game, 1, 2, u"In").Deltas[1].CriticalText.Text = u"Out of air";
  AddPath(game, 2, 2, u"Again");
  AddPath(game, 2, 99, u"Nowhere");
}

void BuildTwoStarts(TGame& game) {
  AddLocation(game, 1, u"one").IsStart = 1;
  AddLocation(game, 2, u"two").IsStart = 1;
  AddPath(game, 1, 2, u"Go");
}

void WriteFile(const std::filesystem::path& name, const std::vector<uint8_t>& bytes) {
  std::ofstream out(name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    throw std::runtime_error("cannot write " + name.string());
  }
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
    for (const auto& [name, build] :
         {std::pair{"endless", &BuildEndlessAutomaticPaths},
          std::pair{"critical", &BuildCriticalFailure}, std::pair{"twostarts", &BuildTwoStarts}}) {
      auto quest = std::make_unique<TGame>();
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
    auto game = std::make_unique<TGame>();
    BuildSampleQuest(*game);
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
