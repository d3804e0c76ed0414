#pragma once
// Runs the built rozez-quest as a user does, for the command-line tests.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "TestSystem.h"

// Runs rozez-quest in Folder with the arguments (each passed as it is);
// standard output goes to Output, standard error is dropped. Returns the
// exit status, -1 when the tool did not exit by itself.
inline int RunQuestTool(const std::string& Folder, const std::vector<std::string>& Arguments,
                        std::string& Output) {
  const std::filesystem::path out =
      std::filesystem::temp_directory_path() /
      ("rozez-tool-" + std::to_string(TestSystem::ProcessId()) + ".txt");
  const int status = TestSystem::RunProgram(Folder, std::string(ROZEZ_BIN_DIR) + "/rozez-quest",
                                            Arguments, out.string());
  std::ifstream in(out, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  Output = text.str();
  in.close();
  std::filesystem::remove(out);
  return status;
}
