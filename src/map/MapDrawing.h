#pragma once
// Laying out and drawing a map's dot text. Dot text is written on every
// system; drawing needs Graphviz's library, which only some builds link.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

enum class MapFormat { Dot, Svg, Png };

// The format a file's extension names: .dot or .gv, .svg, .png, in any
// case; nothing for another extension.
std::optional<MapFormat> MapFormatOfFile(const std::string& FileName);

// Whether this build can lay out and draw a map (SVG and PNG).
bool MapDrawingAvailable();

// The map laid out and drawn as SVG or PNG (dot text is returned as it is).
// Raises std::runtime_error saying why when the layout or drawing fails, or
// when the build cannot draw.
std::vector<uint8_t> DrawMap(const std::string& Dot, MapFormat Format);
