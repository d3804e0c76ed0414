#pragma once
// Runs the built rozez-quest as a user does, for the command-line tests.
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
inline int RunQuestTool(const std::string& Folder, const std::vector<std::string>& Arguments,
                        std::string& Output, std::string& Errors) {
  const std::string stem = (std::filesystem::temp_directory_path() /
                            ("rozez-tool-" + std::to_string(TestSystem::ProcessId())))
                               .string();
  const std::filesystem::path out = stem + ".txt";
  const std::filesystem::path err = stem + ".err";
  const int status = TestSystem::RunProgram(Folder, std::string(ROZEZ_BIN_DIR) + "/rozez-quest",
                                            Arguments, out.string(), err.string());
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
