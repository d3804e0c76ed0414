#pragma once
// Runs the built rozez-quest as a user does, for the command-line tests.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "TestSystem.h"

inline std::string ReadWhole(const std::filesystem::path& File) {
  std::ifstream in(File, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs rozez-quest in Folder with the arguments (each passed as it is);
// standard output goes to Output, standard error to Errors. Returns the
// exit status, -1 when the tool did not exit by itself.
//
// The tool is the one built beside the tests, or another build's named by
// ROZEZ_QUEST_TOOL, started by the command in ROZEZ_QUEST_RUNNER when that
// is set: .ci/compare-builds so holds another system's tool to these tests
// (node rozez-quest.js for the WebAssembly build).
inline int RunQuestTool(const std::string& Folder, const std::vector<std::string>& Arguments,
                        std::string& Output, std::string& Errors) {
  const std::string stem = (std::filesystem::temp_directory_path() /
                            ("rozez-tool-" + std::to_string(TestSystem::ProcessId())))
                               .string();
  const std::filesystem::path out = stem + ".txt";
  const std::filesystem::path err = stem + ".err";
  const char* tool = std::getenv("ROZEZ_QUEST_TOOL");
  const char* runner = std::getenv("ROZEZ_QUEST_RUNNER");
  std::string program = tool != nullptr ? tool : std::string(ROZEZ_BIN_DIR) + "/rozez-quest";
  // The runner's words are split at spaces: "qemu-aarch64 -L /usr/...".
  std::vector<std::string> words;
  std::istringstream line(runner != nullptr ? runner : "");
  for (std::string word; line >> word;) {
    words.push_back(word);
  }
  std::vector<std::string> arguments = Arguments;
  if (!words.empty()) {
    arguments.insert(arguments.begin(), program);
    arguments.insert(arguments.begin(), words.begin() + 1, words.end());
    program = words.front();
  }
  const int status = TestSystem::RunProgram(Folder, program, arguments, out.string(), err.string());
  Output = ReadWhole(out);
  Errors = ReadWhole(err);
  std::filesystem::remove(out);
  std::filesystem::remove(err);
  return status;
}

// The same, standard error dropped.
inline int RunQuestTool(const std::string& Folder, const std::vector<std::string>& Arguments,
                        std::string& Output) {
  std::string errors;
  return RunQuestTool(Folder, Arguments, Output, errors);
}
