// Whole games pinned byte for byte: transcripts and simulation reports of
// the demo quest, the three examples and generated quests over many seeds
// and answer scripts, each compared with the hash of the output recorded in
// tests/data/pinned/. Any change to what a player sees, or to the order and
// number of random draws, shows up here with the command that replays it.
//
// After a change that is meant to alter games, rewrite the tables with
// ROZEZ_PIN_UPDATE=1 and say in the commit why every changed run changed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "PinnedTables.h"
#include "cli/QuestToolRun.h"
#include "quest/GeneratedQuest.h"

namespace {

namespace fs = std::filesystem;

using PinnedTables::Hex;
using PinnedTables::ReadTable;
using PinnedTables::Updating;
const fs::path PinnedFolder = PinnedTables::Folder;
using PinnedTables::WriteTable;

uint64_t Hash(const std::string& Bytes) {
  uint64_t h = 14695981039346656037ull;
  for (const unsigned char c : Bytes) {
    h = (h ^ c) * 1099511628211ull;
  }
  return h;
}

constexpr uint32_t GeneratedQuests = 14;

std::string GeneratedName(uint32_t Seed) {
  return "generated" + std::to_string(Seed) + ".qm";
}

// The quests of the table, each under its bare name in a folder of this
// process (the window caption names the file as given).
fs::path RunFolder() {
  static const fs::path folder = [] {
    const fs::path f =
        fs::temp_directory_path() / ("rozez-pinned-" + std::to_string(TestSystem::ProcessId()));
    fs::create_directories(f);
    TestSystem::RemoveAtExit(f);
    fs::copy_file(fs::path(ROZEZ_BIN_DIR) / "demo.qm", f / "demo.qm",
                  fs::copy_options::overwrite_existing);
    for (const char* name : {"example1.qm", "example2.qm", "example3.qm"}) {
      fs::copy_file(fs::path(ROZEZ_SOURCE_DIR) / "tests" / "data" / name, f / name,
                    fs::copy_options::overwrite_existing);
    }
    for (uint32_t seed = 1; seed <= GeneratedQuests; ++seed) {
      const GeneratedQuest quest(seed);
      const std::vector<uint8_t> bytes = quest.Builder().Bytes();
      std::ofstream(f / GeneratedName(seed), std::ios::binary)
          .write(reinterpret_cast<const char*>(bytes.data()),
                 static_cast<std::streamsize>(bytes.size()));
    }
    return f;
  }();
  return folder;
}

std::vector<std::string> QuestNames() {
  std::vector<std::string> names = {"demo.qm", "example1.qm", "example2.qm", "example3.qm"};
  for (uint32_t seed = 1; seed <= GeneratedQuests; ++seed) {
    names.push_back(GeneratedName(seed));
  }
  return names;
}

// A script of clicks drawn from Seed: mostly the first answers, now and
// then a step back, a new start or a token that is not one.
std::string Script(uint32_t Seed, int32_t Length) {
  std::mt19937 draws(Seed);
  std::string list;
  for (int32_t k = 0; k < Length; ++k) {
    const uint32_t roll = draws() % 100;
    std::string token;
    if (roll < 8) {
      token = "back";
    } else if (roll < 11) {
      token = "start";
    } else if (roll < 13) {
      token = "9";
    } else if (roll < 60) {
      token = "1";
    } else {
      token = std::to_string(draws() % 5 + 1);
    }
    list += (list.empty() ? "" : ",") + token;
  }
  return list;
}

// One run of the table: its key and the tool's arguments.
struct PinnedRun {
  std::string Key;
  std::vector<std::string> Arguments;
};

std::vector<PinnedRun> TranscriptRuns(const std::string& Quest) {
  std::vector<PinnedRun> runs;
  for (const uint64_t seed : {0ull, 7ull, 4294967301ull}) {
    for (uint32_t script = 1; script <= 4; ++script) {
      const std::string answers = Script(script * 7919 + static_cast<uint32_t>(seed), 40);
      runs.push_back({Quest + " seed=" + std::to_string(seed) + " script=" + std::to_string(script),
                      {"transcript", Quest, "--seed", std::to_string(seed), "--name", "Тест",
                       "--answers", answers}});
    }
  }
  return runs;
}

std::vector<PinnedRun> SimulateRuns(const std::string& Quest) {
  std::vector<PinnedRun> runs;
  for (const char* seed : {"1", "99"}) {
    runs.push_back({Quest + " seed=" + seed,
                    {"simulate", Quest, "--runs", "300", "--seed", seed, "--jobs", "3",
                     "--max-steps", "150", "--json"}});
  }
  // The text report names the thread count, so it is fixed here.
  runs.push_back(
      {Quest + " text", {"simulate", Quest, "--runs", "100", "--seed", "5", "--jobs", "2"}});
  return runs;
}

std::string ShellLine(const std::vector<std::string>& Arguments) {
  std::string line = "rozez-quest";
  for (const std::string& argument : Arguments) {
    line += " " + TestSystem::ShellQuote(argument);
  }
  return line;
}

// Runs every run of one quest and compares (or, when updating, records)
// the hashes in the table named Table; runs of other quests are kept.
void CheckRuns(const std::string& Table, const std::string& Quest,
               const std::vector<PinnedRun>& Runs) {
  const fs::path file = PinnedFolder / Table;
  std::map<std::string, std::string> table = ReadTable(file);
  std::map<std::string, std::string> measured;
  for (const PinnedRun& run : Runs) {
    std::string output;
    const int status = RunQuestTool(RunFolder().string(), run.Arguments, output);
    measured[run.Key] = Hex(Hash(output)) + " " + std::to_string(status);
  }
  if (Updating()) {
    for (const auto& [key, hash] : measured) {
      table[key] = hash;
    }
    WriteTable(file, table);
    return;
  }
  for (const PinnedRun& run : Runs) {
    const auto pinned = table.find(run.Key);
    ASSERT_NE(pinned, table.end()) << run.Key << " is not in " << Table;
    EXPECT_EQ(measured[run.Key], pinned->second)
        << run.Key << " differs; replay with: " << ShellLine(run.Arguments);
  }
  (void)Quest;
}

class PinnedRuns : public testing::TestWithParam<std::string> {};

TEST_P(PinnedRuns, TranscriptsAreByteForByteAsRecorded) {
  CheckRuns("transcripts-" + GetParam() + ".txt", GetParam(), TranscriptRuns(GetParam()));
}

TEST_P(PinnedRuns, SimulationReportsAreByteForByteAsRecorded) {
  CheckRuns("simulate-" + GetParam() + ".txt", GetParam(), SimulateRuns(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Quests, PinnedRuns, testing::ValuesIn(QuestNames()),
                         [](const testing::TestParamInfo<std::string>& info) {
                           return info.param.substr(0, info.param.find('.'));
                         });

// A few runs kept whole, so that a difference can be read line by line.
TEST(PinnedRuns, SomeTranscriptsAreKeptWhole) {
  const std::vector<std::pair<std::string, std::vector<std::string>>> whole = {
      {"generated3.jsonl",
       {"transcript", "generated3.qm", "--seed", "7", "--answers", Script(11, 25)}},
      {"generated8.jsonl",
       {"transcript", "generated8.qm", "--seed", "3", "--name", "Тест", "--answers",
        Script(12, 25)}},
      {"demo.jsonl", {"transcript", "demo.qm", "--seed", "5", "--answers", Script(13, 30)}},
  };
  for (const auto& [name, arguments] : whole) {
    std::string output;
    ASSERT_EQ(RunQuestTool(RunFolder().string(), arguments, output), 0);
    const fs::path file = PinnedFolder / name;
    if (Updating()) {
      std::ofstream(file, std::ios::binary | std::ios::trunc) << output;
      continue;
    }
    std::ifstream in(file, std::ios::binary);
    std::stringstream pinned;
    pinned << in.rdbuf();
    EXPECT_EQ(output, pinned.str()) << name << "; replay with: " << ShellLine(arguments);
  }
}

} // namespace
