/*
 * Derives a map format from a file name alone, without opening the file.
 */
#include "map/MapDrawing.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

std::optional<MapFormat> MapFormatOfFile(const std::string& FileName) {
  std::string extension = std::filesystem::path(FileName).extension().string();
  // The lambda takes unsigned char because std::tolower is undefined for negative values other
  // than EOF.
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (extension == ".dot" || extension == ".gv") {
    return MapFormat::Dot;
  }
  if (extension == ".svg") {
    return MapFormat::Svg;
  }
  if (extension == ".png") {
    return MapFormat::Png;
  }
  return std::nullopt;
}
