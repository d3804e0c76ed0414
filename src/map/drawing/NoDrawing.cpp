// A build without Graphviz's library: maps are written as dot text only.
#include <stdexcept>

#include "map/MapDrawing.h"

bool MapDrawingAvailable() {
  return false;
}

std::vector<uint8_t> DrawMap(const std::string& Dot, MapFormat Format) {
  if (Format == MapFormat::Dot) {
    return {Dot.begin(), Dot.end()};
  }
  throw std::runtime_error("this build cannot draw SVG or PNG (it has no Graphviz); "
                           "a map written to a .dot file works");
}
