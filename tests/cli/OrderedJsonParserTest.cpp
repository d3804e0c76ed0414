// The quest tool's JSON parser gives what the library's own parser gives,
// key order, repeated keys and errors included, without its quadratic key
// search; objects of many keys are read and refused at once.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TestSystem.h"
#include "cli/OrderedJsonParser.h"
#include "cli/QuestToolRun.h"

namespace {

using Json = nlohmann::ordered_json;

// An object of Count keys "k0", "k1", ..., every Repeat-th one a key given
// before, with the values 0, 1, ...
std::string ManyKeys(int Count, int Repeat) {
  std::string text = "{";
  for (int k = 0; k < Count; ++k) {
    const int key = Repeat > 0 && k % Repeat == Repeat - 1 ? k / 2 : k;
    text += (k == 0 ? "\"k" : ",\"k") + std::to_string(key) + "\":" + std::to_string(k);
  }
  return text + "}";
}

TEST(OrderedJsonParser, GivesWhatTheLibraryGivesKeyOrderAndRepeatedKeysIncluded) {
  const std::vector<std::string> texts = {
      R"({"b": 1, "a": 2, "b": 3})",
      R"([{"x": [1, 2.5, "s", null, true]}, {}, [], {"y": {"z": {"x": false}}}])",
      R"("text")",
      ManyKeys(15, 4),   // repeats below the size that takes an index
      ManyKeys(40, 3),   // repeats on both sides of it
      ManyKeys(3000, 7), // an index that grows many times
      "{\"outer\": " + ManyKeys(100, 5) + ", \"after\": " + ManyKeys(30, 2) + "}",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text.substr(0, 60));
    const Json ours = ParseOrderedJson(text);
    EXPECT_EQ(ours, Json::parse(text));
    EXPECT_EQ(ours.dump(), Json::parse(text).dump());
  }
}

TEST(OrderedJsonParser, RefusesWhatTheLibraryRefusesWithItsWords) {
  for (const std::string text : {"", "{", "[1,]", R"({"a": 1} x)", R"({"a" 1})", "\"\\u12\""}) {
    SCOPED_TRACE(text);
    std::string library;
    try {
      const Json accepted = Json::parse(text);
    } catch (const nlohmann::json::exception& error) {
      library = error.what();
    }
    ASSERT_FALSE(library.empty());
    try {
      const Json accepted = ParseOrderedJson(text);
      ADD_FAILURE() << "accepted";
    } catch (const nlohmann::json::exception& error) {
      EXPECT_EQ(error.what(), library);
    }
  }
}

// Two hundred thousand keys took the library's parser a minute.
TEST(OrderedJsonParser, BuildReadsAndRefusesObjectsOfManyKeysAtOnce) {
  const std::filesystem::path folder = TestSystem::MakeScratchFolder("rozez-many-keys-");
  const auto build = [&](const std::string& Json, std::string& Errors) {
    std::ofstream(folder / "quest.json", std::ios::binary) << Json;
    std::string output;
    return RunQuestTool(
        folder.string(),
        {"build", (folder / "quest.json").string(), "-o", (folder / "quest.qm").string()}, output,
        Errors);
  };
  std::string errors;
  // Unknown fields: the first one is named.
  EXPECT_EQ(build(ManyKeys(200000, 0), errors), 1);
  EXPECT_NE(errors.find("JSON /k0: unknown field"), std::string::npos) << errors;
  // Slots given again and again: the last of each counts.
  std::string parameters = "{\"Parameters\": {";
  for (int k = 0; k < 200000; ++k) {
    parameters += (k == 0 ? "\"" : ",\"") + std::to_string(k % 48 + 1) +
                  "\": {\"Max\": " + std::to_string(k % 1000) + "}";
  }
  EXPECT_EQ(build(parameters + "}}", errors), 0) << errors;
  std::string dump;
  ASSERT_EQ(RunQuestTool(folder.string(), {"dump", (folder / "quest.qm").string()}, dump), 0);
  // The last key, 199999, is slot 32 with its Max 999.
  EXPECT_EQ(Json::parse(dump)["Parameters"]["32"]["Max"], 999);
  std::filesystem::remove_all(folder);
}

} // namespace
