// Drawing through Graphviz's library: the dot layout, then its SVG or PNG
// renderer. Graphviz keeps its errors in globals and is not safe on two
// threads at once, so drawings take turns.
#include <memory>
#include <mutex>
#include <stdexcept>

#include <gvc.h>

#include "map/MapDrawing.h"

namespace {

std::string& GraphvizMessages() {
  static std::string messages;
  return messages;
}

// Graphviz reports its errors here instead of on standard error.
int KeepGraphvizMessage(char* Message) {
  GraphvizMessages() += Message;
  return 0;
}

std::string GraphvizError(const char* What) {
  std::string message = GraphvizMessages();
  while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) {
    message.pop_back();
  }
  return std::string("Graphviz could not ") + What + (message.empty() ? "" : ": " + message);
}

} // namespace

bool MapDrawingAvailable() {
  return true;
}

std::vector<uint8_t> DrawMap(const std::string& Dot, MapFormat Format) {
  if (Format == MapFormat::Dot) {
    return {Dot.begin(), Dot.end()};
  }
  static std::mutex turn;
  const std::lock_guard<std::mutex> lock(turn);
  GraphvizMessages().clear();
  agseterr(AGERR);
  agseterrf(KeepGraphvizMessage);
  agreseterrors();

  // One context for the whole run: the text layout of this Graphviz keeps
  // a font name from the first context it served, which freeing that
  // context would leave dangling for the next.
  static GVC_t* const context = gvContext();
  if (context == nullptr) {
    throw std::runtime_error(GraphvizError("start"));
  }
  const std::unique_ptr<Agraph_t, int (*)(Agraph_t*)> graph(agmemread(Dot.c_str()), agclose);
  if (!graph) {
    throw std::runtime_error(GraphvizError("read the map"));
  }
  if (gvLayout(context, graph.get(), "dot") != 0) {
    throw std::runtime_error(GraphvizError("lay out the map"));
  }
  char* data = nullptr;
  unsigned int length = 0;
  const int drawn =
      gvRenderData(context, graph.get(), Format == MapFormat::Svg ? "svg" : "png", &data, &length);
  std::vector<uint8_t> bytes;
  if (drawn == 0 && data != nullptr) {
    bytes.assign(data, data + length);
  }
  gvFreeRenderData(data);
  gvFreeLayout(context, graph.get());
  if (drawn != 0 || bytes.empty()) {
    throw std::runtime_error(GraphvizError("draw the map"));
  }
  return bytes;
}
