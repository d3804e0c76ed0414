#pragma once
// Runs the built rozez-quest as a shell does, for the command-line tests.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// One shell word holding Text as it is, quotes included.
inline std::string ShellQuote(const std::string& Text) {
  std::string quoted = "'";
  for (const char c : Text) {
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  }
  return quoted + "'";
}

inline std::string ReadWhole(const std::filesystem::path& File) {
  std::ifstream in(File, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs rozez-quest in Folder with the arguments (each one shell word);
// standard output goes to Output, standard error to Errors. Returns the
// exit status, -1 when the tool did not exit by itself.
inline int RunQuestTool(const std::string& Folder, const std::vector<std::string>& Arguments,
                        std::string& Output, std::string& Errors) {
  const std::string stem =
      (std::filesystem::temp_directory_path() / ("rozez-tool-" + std::to_string(getpid())))
          .string();
  const std::filesystem::path out = stem + ".txt";
  const std::filesystem::path err = stem + ".err";
  std::string command =
      "cd " + ShellQuote(Folder) + " && " + ShellQuote(std::string(ROZEZ_BIN_DIR) + "/rozez-quest");
  for (const std::string& argument : Arguments) {
    command += " " + ShellQuote(argument);
  }
  command += " > " + ShellQuote(out.string()) + " 2> " + ShellQuote(err.string());
  const int status = std::system(command.c_str());
  Output = ReadWhole(out);
  Errors = ReadWhole(err);
  std::filesystem::remove(out);
  std::filesystem::remove(err);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The same, standard error dropped.
inline int RunQuestTool(const std::string& Folder, const std::vector<std::string>& Arguments,
                        std::string& Output) {
  std::string errors;
  return RunQuestTool(Folder, Arguments, Output, errors);
}
