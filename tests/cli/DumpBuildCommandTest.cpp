// rozez-quest dump and build: a quest written from JSON, dumped, rebuilt and
// dumped again gives the same JSON in every version; bad JSON is refused
// with the place of the fault.
#include <gtest/gtest.h>

#include "TestSystem.h"
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Json = nlohmann::ordered_json;

// Drives the built rozez-quest program on files in a temporary folder and checks that dump and
// build undo each other. A test writes a JSON source, builds it into a quest file, dumps that file
// and compares the parsed result, or it feeds in faulty input and checks the exit status and the
// message. The program is started through Run, which replaces Output and Errors on each call, so a
// test must look at them before it runs the program again. Status 1 stands for input or output
// that is refused, 2 for a bad command line.
class DumpBuildCommand : public ::testing::Test {
protected:
  std::filesystem::path Folder;

  void SetUp() override {
    // The process id and the test's name keep tests that run side by side out of each other's
    // folders; they share file names such as quest.json and q.qm.
    Folder = std::filesystem::temp_directory_path() /
             ("rozez-dump-" + std::to_string(TestSystem::ProcessId()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(Folder);
  }
  // GoogleTest calls this after a fatal failure in the test body too, so a failed ASSERT still has
  // its folder removed.
  void TearDown() override { std::filesystem::remove_all(Folder); }

  std::string File(const std::string& Name) const { return (Folder / Name).string(); }

  void Write(const std::string& Name, const std::string& Text) const {
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // program is started on it. Binary mode keeps line ends and raw bytes as given.
    std::ofstream(File(Name), std::ios::binary) << Text;
  }

  // Runs rozez-quest with these arguments; returns the exit status and puts
  // standard output into Output and standard error into Errors.
  int Run(const std::vector<std::string>& Arguments) {
    // The two streams land in files inside Folder, so a test must not use out.txt or err.txt for
    // its own data.
    const int status = TestSystem::RunProgram(ROZEZ_BIN_DIR, ROZEZ_BIN_DIR "/rozez-quest",
                                              Arguments, File("out.txt"), File("err.txt"));
    Output = Slurp(File("out.txt"));
    Errors = Slurp(File("err.txt"));
    return status;
  }

  // Dumps a quest file and parses what the program printed. ASSERT cannot be used in a function
  // that returns a value, so after a failed run parsing still goes ahead; output that is not JSON
  // then throws, which GoogleTest reports as a failure of the test.
  Json Dump(const std::string& Quest) {
    EXPECT_EQ(Run({"dump", Quest}), 0) << Errors;
    return Json::parse(Output);
  }

  // Builds for one given format version. A failed ASSERT leaves only this helper, not the test
  // that called it, so the test goes on to its next step.
  void Build(const std::string& Source, const std::string& Quest, int32_t Version) {
    ASSERT_EQ(Run({"build", Source, "-o", Quest, "--format-version", std::to_string(Version)}), 0)
        << Errors;
  }

  // Returns the whole file as bytes; a file that is empty or cannot be opened gives an empty
  // string.
  static std::string Slurp(const std::string& Name) {
    std::ifstream in(Name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::string Output;
  std::string Errors;
};

// An author's quest: only what differs from the defaults.
const char* const SmallQuest = R"({
  "QuestDescription": "Добро пожаловать, <Ranger>!",
  "Parameters": {
    "1": {"Active": 1, "Min": 0, "Max": 10, "StartValue": 3, "StartRange": "[2h4]",
          "ViewStrings": {"1": {"From": 0, "To": 10, "Text": "Золото: <>"}}},
    "2": {"Active": 1, "Max": 5, "CriticalKind": 1, "CriticalMessage": "Конец"}
  },
  "Locations": {
    "1": {"Number": 1, "IsStart": 1, "Texts": {"1": "Начало", "3": "Снова начало"},
          "DayCost": 2, "TextFormula": "[p1]", "TextAsFallback": 1,
          "Deltas": {"1": {"Amount": 2, "IsFormula": 1, "Formula": "[p1]+1",
                           "ValueGate": {"Include": 0, "Values": [3, 4]}}}},
    "2": {"Number": 2, "IsSuccess": 1, "Texts": ["Победа"]}
  },
  "Paths": [
    {"FromLocation": 1, "ToLocation": 2, "AnswerText": "Вперёд", "ResultText": "Вы идёте",
     "Probability": 0.5, "ShowOrder": 2, "PassLimit": 0, "Condition": "[p1]>1",
     "Deltas": {"2": {"Amount": -1, "CriticalText": "Устали"}}},
    {"FromLocation": 1, "ToLocation": 1, "AnswerText": "Ждать", "Probability": "NaN"}
  ]
})";

TEST_F(DumpBuildCommand, DumpBuildDumpIsStableInEveryVersion) {
  Write("quest.json", SmallQuest);
  // Both ends are included, which makes 13 versions, each written over the files of the one
  // before.
  for (int32_t version = 1111111111; version <= 1111111123; ++version) {
    SCOPED_TRACE(version);
    Build(File("quest.json"), File("a.qm"), version);
    const Json first = Dump(File("a.qm"));
    EXPECT_EQ(first["SourceVersion"], version);
    // The first dump, not SmallQuest, is what the second one is held against: a dump also lists
    // the defaults the author left out, so it could not equal the source.
    Write("first.json", first.dump(2));
    Build(File("first.json"), File("b.qm"), version);
    // Objects of ordered_json compare their keys in order, so a field that changed its place would
    // fail here as well.
    EXPECT_EQ(Dump(File("b.qm")), first);
  }
}

TEST_F(DumpBuildCommand, AuthorsJsonArrivesInTheNewestVersionByDefault) {
  Write("quest.json", SmallQuest);
  // No --format-version is given, so the version checked below is the one build picks by itself.
  ASSERT_EQ(Run({"build", File("quest.json"), "-o", File("q.qm")}), 0) << Errors;
  const Json q = Dump(File("q.qm"));
  EXPECT_EQ(q["SourceVersion"], 1111111123);
  // Texts come back with a line break in front that the source did not have.
  EXPECT_EQ(q["QuestDescription"], "\r\nДобро пожаловать, <Ranger>!");
  EXPECT_EQ(q["LocationCount"], 2);
  EXPECT_EQ(q["PathCount"], 2);
  EXPECT_EQ(q["Parameters"]["1"]["StartRange"], "[2h4]");
  EXPECT_EQ(q["Parameters"]["1"]["ViewStrings"]["1"]["Text"], "\r\nЗолото: <>");
  // Every parameter the version stores is listed, read as the file holds it.
  EXPECT_EQ(q["Parameters"]["3"]["Active"], 0);
  // The source has no parameter 3 at all; it appears with a numbered default name.
  EXPECT_EQ(q["Parameters"]["3"]["Name"], "\r\nПараметр номер 3");
  EXPECT_EQ(q["Locations"]["1"]["Texts"]["3"], "\r\nСнова начало");
  EXPECT_EQ(q["Locations"]["1"]["Deltas"]["1"]["ValueGate"]["Values"], Json::array({3, 4}));
  // The source gives Texts of location 2 as an array and the dump as an object. The first element,
  // index 0, arrives in slot 1; the Paths array is numbered in the same way.
  EXPECT_EQ(q["Locations"]["2"]["Texts"]["1"], "\r\nПобеда");
  EXPECT_EQ(q["Paths"]["1"]["Probability"], 0.5);
  // JSON has no number for NaN, so it travels as a string. That also lets two dumps compare equal,
  // which a real NaN never would.
  EXPECT_EQ(q["Paths"]["2"]["Probability"], "NaN");
  EXPECT_EQ(q["Paths"]["1"]["Deltas"]["2"]["CriticalText"], "\r\nУстали");
  // Fields the author left out keep their defaults.
  EXPECT_EQ(q["Paths"]["2"]["ShowOrder"], 5);
  EXPECT_EQ(q["Locations"]["2"]["AuxValue1"], 100);
}

TEST_F(DumpBuildCommand, ExampleQuestsSurviveDumpAndBuild) {
  // The version is passed on to build because a dump holds SourceVersion: example1.qm rebuilt in
  // another version would differ in that field alone.
  for (const auto& [file, version] :
       {std::pair{"example1.qm", 1111111111}, std::pair{"example2.qm", 1111111117},
        std::pair{"example3.qm", 1111111123}}) {
    SCOPED_TRACE(file);
    const Json first = Dump(std::string(ROZEZ_SOURCE_DIR) + "/tests/data/" + file);
    Write("first.json", first.dump());
    Build(File("first.json"), File("again.qm"), version);
    EXPECT_EQ(Dump(File("again.qm")), first);
  }
}

// Each case breaks one rule, several by a single step: 2147483648 is one more than a 32-bit signed
// integer holds, and 256 one more than a byte holds. The message must name the place as a path
// into the JSON.
TEST_F(DumpBuildCommand, BadJsonIsRefusedWithThePlaceOfTheFault) {
  struct Case {
    const char* Json;
    // A piece of the message, looked for anywhere in standard error.
    const char* Expected;
  };
  for (const Case& c : {
           Case{R"({"Locations": {"1": {"Numbr": 1}}})", "/Locations/1/Numbr: unknown field"},
           Case{R"({"Paths": {"0": {}}})", "/Paths/0: slot must be a number 1..1200"},
           Case{R"({"Locations": {"401": {}}})", "/Locations/401"},
           Case{R"({"LocationCount": 1, "Locations": {"2": {}}})", "LocationCount: 1 leaves out"},
           Case{R"({"Parameters": {"1": {"Min": 2147483648}}})", "/Parameters/1/Min"},
           Case{R"({"Parameters": {"1": {"Active": 256}}})", "/Parameters/1/Active"},
           Case{R"({"Parameters": {"1": {"ViewStringCount": 11}}})", "ViewStringCount: 11"},
           Case{R"({"QuestDescription": 5})", "QuestDescription: expected a string"},
           Case{R"({"Locations": [)", "quest.json"},
           Case{R"([1, 2])", "expected an object"},
           // Array elements are named by their index, as a JSON pointer does.
           Case{R"({"Locations": [{}, {"Texts": [7]}]})",
                "JSON /Locations/1/Texts/0: expected a string"},
       }) {
    SCOPED_TRACE(c.Json);
    Write("quest.json", c.Json);
    EXPECT_EQ(Run({"build", File("quest.json"), "-o", File("q.qm")}), 1);
    EXPECT_NE(Errors.find(c.Expected), std::string::npos) << Errors;
    // The cases share one folder and none of them may build, so a q.qm found here means that a
    // refused source still produced a file.
    EXPECT_FALSE(std::filesystem::exists(File("q.qm")));
  }
}

// Sources that are huge or deeply nested must give a message that is short and still exact. In the
// first case 64 brackets fill offsets 0 to 63, so the bracket at offset 64 is the first one too
// deep. Long values and names are cut: a quote and 39 letters make 40 characters of the value, and
// "/Locations/1/" with 107 letters makes 120 characters of the path.
TEST_F(DumpBuildCommand, HostileJsonIsRefusedWithAShortMessage) {
  struct Case {
    std::string Json;
    std::string Expected;
  };
  // 50,000 "[" once crashed the tool while it printed the value.
  const Case cases[] = {
      {std::string(50000, '[') + "1" + std::string(50000, ']'),
       "JSON nested too deeply at byte offset 64: more than 64 levels"},
      {R"({"QuestDescription": [[[[)" + std::string(100, '[') + "]", "nested too deeply"},
      {R"({"Locations": {"1": {"Number": ")" + std::string(300000, 'x') + R"("}}})",
       "JSON /Locations/1/Number: expected an integer, found \"" + std::string(39, 'x') + "…"},
      // The parser's own message quotes the long string it last read.
      {R"({"QuestDescription": ")" + std::string(300000, 'r') + "\x0f\"}", "invalid string"},
      {R"({"Locations": {"1": {")" + std::string(300000, 'k') + R"(": 1}}})",
       "JSON /Locations/1/" + std::string(107, 'k') + "…: unknown field"},
      {R"({"LocationCount": [)" + std::string(60, '[') + std::string(61, ']') + "}",
       "JSON /LocationCount: expected an integer, found [[[…]]]"},
      // Formulas are held to the bound of a quest file, each where it is.
      {R"({"Paths": [{}, {"Condition": ")" + std::string(65537, '1') + R"("}]})",
       "JSON /Paths/1/Condition: the formula is 65537 characters long, more than 65536"},
      {R"({"Paths": [{"Deltas": {"7": {"Formula": ")" + std::string(100001, '1') + R"("}}}]})",
       "JSON /Paths/0/Deltas/7/Formula: the formula is 100001 characters long"},
      {R"({"Locations": {"3": {"TextFormula": ")" + std::string(65537, '1') + R"("}}})",
       "JSON /Locations/3/TextFormula: the formula is 65537"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Expected);
    Write("quest.json", c.Json);
    EXPECT_EQ(Run({"build", File("quest.json"), "-o", File("q.qm")}), 1);
    // The message is cut for the test log, since a failure here could print hundreds of thousands
    // of characters.
    EXPECT_NE(Errors.find(c.Expected), std::string::npos) << Errors.substr(0, 300);
    // This bounds the whole of standard error in bytes, whatever the size of the input.
    EXPECT_LT(Errors.size(), 300u);
  }
  // A formula at the bound builds, blanks around it not counted.
  Write("quest.json", R"({"Paths": [{"Condition": " )" + std::string(65536, '1') + R"(\r\n"}]})");
  // The source writes \r\n as JSON escapes, so the parsed string has 65539 characters: one space,
  // 65536 digits and two line end characters. Only the digits count, and they meet the bound
  // exactly.
  EXPECT_EQ(Run({"build", File("quest.json"), "-o", File("q.qm")}), 0) << Errors.substr(0, 300);
  // The deepest nesting allowed still builds (as far as the fields go).
  Write("quest.json",
        R"({"Locations": [{"Texts": [)" + std::string(60, '[') + std::string(60, ']') + "]}]}");
  // The outer object, the Locations array, its element and the Texts array are four levels, and
  // the 60 brackets bring them to 64. The nesting check lets that through, so the error comes from
  // the field instead.
  EXPECT_EQ(Run({"build", File("quest.json"), "-o", File("q.qm")}), 1);
  EXPECT_NE(Errors.find("JSON /Locations/0/Texts/0: expected a string"), std::string::npos);
}

// The kind of file has to be checked before reading: opening a pipe that nobody writes to would
// wait, and /dev/zero has no end. A tool that read first would hang this test, not fail it.
TEST_F(DumpBuildCommand, AnInputThatIsNotARegularFileIsRefusedAtOnce) {
  std::vector<std::string> inputs{Folder.string()};
  if (TestSystem::OnWindows) {
    inputs.push_back("NUL");
  } else {
    ASSERT_TRUE(TestSystem::MakeFifo(File("pipe")));
    inputs.push_back(File("pipe"));
    inputs.push_back("/dev/zero");
  }
  for (const std::string& input : inputs) {
    EXPECT_EQ(Run({"build", input, "-o", File("q.qm")}), 1);
    EXPECT_NE(Errors.find(input + " is not a regular file"), std::string::npos) << Errors;
    EXPECT_EQ(Run({"dump", input}), 1);
    EXPECT_NE(Errors.find(input + " is not a regular file"), std::string::npos) << Errors;
  }
}

// Opening a pipe for writing waits for a reader, so build must look at the output's type before it
// opens it.
TEST_F(DumpBuildCommand, AnOutputThatIsNotARegularFileIsRefusedAndStaysAsItWas) {
  Write("quest.json", SmallQuest);
  std::filesystem::create_directory(Folder / "folder");
  std::vector<std::string> outputs{File("folder")};
  if (!TestSystem::OnWindows) {
    ASSERT_TRUE(TestSystem::MakeFifo(File("pipe")));
    outputs.push_back(File("pipe"));
  }
  for (const std::string& output : outputs) {
    // symlink_status looks at the name itself and does not follow links. The type is taken before
    // the run, to show afterwards that build did not remove the entry or put a plain file in its
    // place.
    const auto type = std::filesystem::symlink_status(output).type();
    EXPECT_EQ(Run({"build", File("quest.json"), "-o", output}), 1);
    EXPECT_NE(Errors.find(output + " is not a regular file"), std::string::npos) << Errors;
    EXPECT_EQ(std::filesystem::symlink_status(output).type(), type);
  }
  if (!TestSystem::OnWindows) {
    // A link stays a link: the quest goes to the file it names.
    Write("real.qm", "old");
    // A relative target is resolved from the folder of the link, so this names the real.qm written
    // above.
    std::filesystem::create_symlink("real.qm", Folder / "link.qm");
    ASSERT_EQ(Run({"build", File("quest.json"), "-o", File("link.qm")}), 0) << Errors;
    // Writing a new file and renaming it over the output would have turned the link into a regular
    // file.
    EXPECT_TRUE(std::filesystem::is_symlink(Folder / "link.qm"));
    EXPECT_EQ(Dump(File("real.qm")), Dump(File("link.qm")));
    // Equal dumps show only that both names reach the same quest; this shows that it is the one
    // just built.
    EXPECT_EQ(Dump(File("real.qm"))["QuestDescription"], "\r\nДобро пожаловать, <Ranger>!");
  }
}

TEST_F(DumpBuildCommand, FailuresAndUsage) {
  EXPECT_EQ(Run({"dump", File("missing.qm")}), 1);
  EXPECT_NE(Errors.find("missing.qm"), std::string::npos);
  // The length is given because the bytes end in a zero, which a plain C string would drop.
  Write("short.qm", std::string("\xD3\x35\x3A\x42\x00", 5));
  EXPECT_EQ(Run({"dump", File("short.qm")}), 1);
  EXPECT_NE(Errors.find("short.qm"), std::string::npos);
  EXPECT_TRUE(Output.empty());
  EXPECT_EQ(Run({"dump"}), 2);
  EXPECT_EQ(Run({"build", File("x.json")}), 2);
  // The version is refused as part of the command line, hence 2 and not 1, and a.json does not
  // have to exist.
  EXPECT_EQ(Run({"build", "a.json", "-o", "b.qm", "--format-version", "5"}), 2);
  // Without a signature a first selector code above the oldest version
  // would read as one: refused.
  Write("quest.json", R"({"SelectorACode": 1111111112})");
  EXPECT_EQ(
      Run({"build", File("quest.json"), "-o", File("q.qm"), "--format-version", "1111111111"}), 1);
  EXPECT_NE(Errors.find("SelectorACode"), std::string::npos);
}

} // namespace
