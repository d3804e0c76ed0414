// rozez-quest eval: one JSON line with the coded text, the flags and the
// results, the same as the engine gives in-process.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/QuestToolRun.h"
#include "formula/Formula.h"
#include "formula/SharedRandom.h"

namespace {

// Checks the JSON that rozez-quest eval prints for formulas given as an argument or, one a line,
// in a file. Tests pass arguments through the fixture's Run, which replaces Output and Errors on
// each call, and compare the parsed line with fixed values, with the engine run in-process, or
// with the output of earlier runs. A bad command line gives status 2 and a formulas file that is
// refused gives 1, both with nothing on standard output.
std::string FortyNineValues() {
  std::string text = "0";
  for (int i = 1; i < 49; ++i) {
    text += ",0";
  }
  return text;
}

class EvalCommand : public ::testing::Test {
protected:
  std::string Output;
  std::string Errors;

  // Runs rozez-quest eval with the arguments (each passed as one shell word).
  int Run(std::vector<std::string> Arguments) {
    // The list is taken by value, so the command name goes into a copy and the caller's arguments
    // stay as they are.
    Arguments.insert(Arguments.begin(), "eval");
    return RunQuestTool(ROZEZ_BIN_DIR, Arguments, Output, Errors);
  }
};

TEST_F(EvalCommand, PrepareWithValuesPrintsOneJsonLine) {
  ASSERT_EQ(Run({"--prepare", "1", "--values", "3,4", "[p1] > 2 and [p2] < 5"}), 0);
  ASSERT_EQ(Output.back(), '\n');
  // The first line feed is also the last character, so there is exactly one line.
  EXPECT_EQ(Output.find('\n'), Output.size() - 1);
  const nlohmann::json result = nlohmann::json::parse(Output);
  EXPECT_EQ(result["prepared"], "([p1]>2&[p2]<5)");
  EXPECT_EQ(result["flags"]["TextAltered"], true);
  EXPECT_EQ(result["flags"]["HasError"], false);
  // The values fill the parameters in order: p1 is 3 and p2 is 4, so both 3>2 and 4<5 hold and the
  // result is 1.
  EXPECT_EQ(result["results"], nlohmann::json::array({1}));
  // The count makes the test fail when a flag is added or dropped.
  EXPECT_EQ(result["flags"].size(), 8u);
}

TEST_F(EvalCommand, RepeatedDrawsFollowTheSeed) {
  // The "--" ends the options; without it a formula that begins with a hyphen could be taken for
  // one.
  ASSERT_EQ(Run({"--encode", "--seed", "12345", "--repeat", "6", "--", "-[1..6] * 2"}), 0);
  const nlohmann::json result = nlohmann::json::parse(Output);
  Formula engine;
  engine.PreparedText = Formula::EncodeFormula("-[1..6] * 2");
  // The seed is set once, before the loop. Seeding inside it would make all six draws the same,
  // while the tool carries on with one sequence over its repeats.
  CurrentRandom().Seed(12345);
  nlohmann::json expected = nlohmann::json::array();
  for (int k = 0; k < 6; ++k) {
    // The formula reads no parameters, so zeros will do and the results depend on the draws alone.
    engine.EvaluateFormula(std::array<int32_t, 48>{});
    expected.push_back(engine.ResultValue);
  }
  EXPECT_EQ(result["prepared"], "(-[1h6]*2)");
  EXPECT_EQ(result["results"], expected);
}

TEST_F(EvalCommand, FailedOrTrivialFormulasAreNotEvaluated) {
  // The text is no valid number, so the prepared formula falls back to the parameter that
  // --prepare names, [p2]. The two repeats still give two results, both 0.
  ASSERT_EQ(Run({"--prepare", "2", "--repeat", "2", "1,2,3"}), 0);
  nlohmann::json result = nlohmann::json::parse(Output);
  EXPECT_EQ(result["prepared"], "[p2]");
  EXPECT_EQ(result["flags"]["BadNumber"], true);
  EXPECT_EQ(result["flags"]["IsTrivial"], true);
  EXPECT_EQ(result["results"], nlohmann::json::array({0, 0}));

  ASSERT_EQ(Run({"--encode", "--", "1.5.5"}), 0);
  result = nlohmann::json::parse(Output);
  EXPECT_EQ(result["flags"]["EvalFailed"], true);
  EXPECT_EQ(result["flags"]["HasError"], true);
  EXPECT_EQ(result["results"], nlohmann::json::array({0}));
}

// One fault a case, among them no mode, both modes, a parameter number past the last, an empty
// value in the list, and a formula next to a formulas file. FortyNineValues goes one over the 48
// parameters the engine takes.
TEST_F(EvalCommand, BadArgumentsAreRefused) {
  const std::vector<std::vector<std::string>> cases = {
      {"1+1"},
      {"--prepare", "1", "--encode", "1"},
      {"--prepare", "49", "1"},
      {"--prepare", "x", "1"},
      {"--encode", "--values", "1,,2", "1"},
      {"--encode", "--values", FortyNineValues(), "1"},
      {"--encode", "--repeat", "-1", "1"},
      {"--encode", "--seed", "abc", "1"},
      {"--encode", "--bogus", "1"},
      {"--encode", "1", "2"},
      {"--encode"},
      {"--encode", "--formulas", "formulas.txt", "1"},
  };
  for (const auto& arguments : cases) {
    EXPECT_EQ(Run(arguments), 2) << arguments.size() << " arguments, first " << arguments[0];
    EXPECT_TRUE(Output.empty());
  }
}

// A file of formulas, one a line, in a folder of this process.
std::string FormulasFile(const std::string& Bytes) {
  // Every call in a process writes the same path, so a second call replaces the first file. The
  // folder is not tied to a fixture and is therefore removed at exit.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() /
      ("rozez-formulas-" + std::to_string(TestSystem::ProcessId()));
  std::filesystem::create_directories(folder);
  TestSystem::RemoveAtExit(folder);
  const std::filesystem::path file = folder / "formulas.txt";
  // Binary mode matters: the tests put \r and \xff into formulas, and a translated line feed would
  // add a carriage return to each.
  std::ofstream(file, std::ios::binary | std::ios::trunc) << Bytes;
  return file.string();
}

TEST_F(EvalCommand, EachLineOfAFormulasFilePrintsWhatItPrintsAlone) {
  // Draws start afresh for each line; an empty line, a leading hyphen, a
  // carriage return and bytes that are no UTF-8 are formulas as given.
  const std::vector<std::string> formulas = {"[1..100]*[p1]", "-[p2] div 3", "",
                                             "2,5*[-3..3]",   "10/0",        "(((",
                                             "1\r",           "\xff+1",      "[1..100]"};
  std::string file;
  std::string expected;
  for (const std::string& formula : formulas) {
    file += formula + "\n";
    ASSERT_EQ(
        Run({"--prepare", "3", "--values", "7,-4", "--seed", "9", "--repeat", "3", "--", formula}),
        0);
    // The expected text is joined from runs with one formula each, using the same values, seed and
    // repeats as the run on the file.
    expected += Output;
  }
  file.pop_back(); // the last line needs no line feed
  ASSERT_EQ(Run({"--prepare", "3", "--values", "7,-4", "--seed", "9", "--repeat", "3", "--formulas",
                 FormulasFile(file)}),
            0);
  EXPECT_EQ(Output, expected);
  // A file of no bytes has no lines, unlike an empty line between others, which counts as a
  // formula.
  ASSERT_EQ(Run({"--encode", "--formulas", FormulasFile("")}), 0);
  EXPECT_EQ(Output, "");
}

TEST_F(EvalCommand, AFormulasFileThatCannotBeReadGivesOne) {
  // The file is written only to have the folder made; the folder itself then serves as a name that
  // exists but cannot be read as a file.
  const std::filesystem::path folder = std::filesystem::path(FormulasFile("1")).parent_path();
  for (const std::filesystem::path& name : {folder / "missing.txt", folder}) {
    EXPECT_EQ(Run({"--encode", "--formulas", name.string()}), 1) << name;
    EXPECT_TRUE(Output.empty());
  }
}

// As in a quest: a longer formula is refused before anything is shown.
TEST_F(EvalCommand, AFormulaLongerThanTheBoundIsRefused) {
  const std::string beyond(MaxFormulaLength + 1, '1');
  // Windows passes no command line that long.
  if (!TestSystem::OnWindows) {
    for (const std::vector<std::string>& mode :
         {std::vector<std::string>{"--encode"}, std::vector<std::string>{"--prepare", "1"}}) {
      std::vector<std::string> arguments = mode;
      arguments.insert(arguments.end(), {"--", beyond});
      EXPECT_EQ(Run(arguments), 2) << mode[0];
      EXPECT_EQ(Output, "");
      EXPECT_NE(Errors.find("FORMULA: the formula is 65537 characters long, more than 65536"),
                std::string::npos)
          << Errors;
    }
    // The two spaces make the argument 65538 characters long, but blanks at the ends are not
    // counted.
    EXPECT_EQ(Run({"--encode", "--", " " + std::string(MaxFormulaLength, '1') + " "}), 0);
  }
  EXPECT_EQ(Run({"--encode", "--formulas", FormulasFile("1\n" + beyond + "\n2")}), 1);
  EXPECT_EQ(Output, "");
  EXPECT_NE(Errors.find("formulas.txt, line 2: the formula is 65537 characters long"),
            std::string::npos)
      << Errors;
}

} // namespace
