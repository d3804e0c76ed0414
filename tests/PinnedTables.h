/*
 * Keeps tables of expected results as sorted text files, read into a map and written back from
 * one, with helpers for formatting numbers and for asking whether to rewrite.
 */
#pragma once
// The tables of recorded results that the pinned tests compare against:
// one "key<TAB>value" per line under tests/data/pinned, rewritten when
// ROZEZ_PIN_UPDATE=1.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace PinnedTables {

inline const std::filesystem::path Folder =
    std::filesystem::path(ROZEZ_SOURCE_DIR) / "tests" / "data" / "pinned";

inline bool Updating() {
  const char* update = std::getenv("ROZEZ_PIN_UPDATE");
  return update != nullptr && std::string(update) == "1";
}

inline std::string Hex(uint64_t Value) {
  std::ostringstream out;
  out << std::hex;
  // The width holds for the next output only, so it is set just before Value: 255 gives
  // 00000000000000ff.
  out.width(16);
  out.fill('0');
  out << Value;
  return out.str();
}

inline std::map<std::string, std::string> ReadTable(const std::filesystem::path& File) {
  std::map<std::string, std::string> table;
  std::ifstream in(File);
  for (std::string line; std::getline(in, line);) {
    // Splits at the first tab, so a value may contain tabs but a key may not. Lines without one
    // are skipped, a repeated key keeps its last value, and a file that cannot be opened gives an
    // empty table.
    const size_t tab = line.find('\t');
    if (tab != std::string::npos) {
      table[line.substr(0, tab)] = line.substr(tab + 1);
    }
  }
  return table;
}

inline void WriteTable(const std::filesystem::path& File,
                       const std::map<std::string, std::string>& Table) {
  std::ofstream out(File, std::ios::binary | std::ios::trunc);
  for (const auto& [key, value] : Table) {
    out << key << '\t' << value << '\n';
  }
}

} // namespace PinnedTables
