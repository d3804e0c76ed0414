/*
 * Writes a quest as one Graphviz digraph in dot text: a node per location, an edge per path, a
 * dashed node for each location number that paths name but the quest lacks, and a legend. Nodes
 * are named by slot, not by location number, so two locations that share a number stay apart.
 * MapWriter appends everything to one string, and paths must be written before the missing nodes,
 * because writing a path is what collects them. When there is an explore report, ExploreFacts
 * turns its lists into sets, which then recolour nodes and edges and extend their tooltips.
 */
#include "map/QuestMap.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <set>

#include "explore/ExploreReport.h"
#include "map/MapText.h"
#include "quest/Quest.h"
#include "quest/QuestCheck.h"

namespace {

// Label sizes: enough to recognise a place or an answer, small enough that
// a map of 400 locations stays readable and quick to lay out.
constexpr size_t LocationTextLength = 60;
constexpr size_t LocationLineWidth = 22;
constexpr size_t AnswerLength = 40;
constexpr size_t AnswerLineWidth = 20;

// Past this many paths dot's ranking, ordering and spline routing grow
// too slow on a tangled quest (minutes for 400 locations and 1200 paths
// linked at random): a larger map bounds the first two, draws paths as
// straight lines and places their labels after the layout.
constexpr int32_t LargeMapPaths = 200;
// forcelabels has Graphviz place the xlabels even where they overlap, so that no answer is dropped
// from a crowded map.
constexpr const char* LargeMapLayout =
    "splines=line, nslimit=0.2, nslimit1=0.2, mclimit=0.1, forcelabels=true";

constexpr const char* ConditionMark = "◆";
constexpr const char* PassLimitMark = "×";

namespace Colour {
constexpr const char* Plain = "#ffffff";
constexpr const char* Border = "#555555";
constexpr const char* StartFill = "#dbe8fb";
constexpr const char* StartBorder = "#1c5bb8";
constexpr const char* SuccessFill = "#d8f0d2";
constexpr const char* SuccessBorder = "#2e7d32";
constexpr const char* FailureFill = "#f9dcdc";
constexpr const char* FailureBorder = "#b3261e";
constexpr const char* GreyFill = "#eeeeee";
constexpr const char* GreyLine = "#b0b0b0";
constexpr const char* GreyText = "#999999";
constexpr const char* StuckFill = "#f28b82";
// The shade of the location with the most explored states; the others lie
// between it and white.
constexpr int ShadeRed = 0x7f, ShadeGreen = 0xb3, ShadeBlue = 0xe0;
} // namespace Colour

// Nothing is escaped here, so a quotation mark in Text would end the attribute early. Quest text
// therefore goes into HTML-like labels through HtmlLabelLines instead.
std::string Quoted(const std::string& Text) {
  // Only our own words go in quotes (names, numbers, colours, tooltips).
  return "\"" + Text + "\"";
}

std::string Attribute(const char* Name, const std::string& Value) {
  return std::string(Name) + "=" + Quoted(Value);
}

// What the explore report says, looked up by location number and path slot.
struct ExploreFacts {
  // Not owned, and read again while the map is written, so the report must outlive this object.
  // Null means no report; the sets then stay empty.
  const ExploreReport* Report = nullptr;
  std::set<int32_t> Unreachable, DeadEnds, NoWayOut;
  // Path slots, unlike the location numbers in the sets above.
  std::set<int32_t> NeverOpen, NeverOffered;
  uint64_t MostStates = 0;

  explicit ExploreFacts(const ExploreReport* Explore) : Report(Explore) {
    if (Report == nullptr) {
      return;
    }
    Unreachable.insert(Report->UnreachableLocations.begin(), Report->UnreachableLocations.end());
    for (const ReportedLine& line : Report->DeadEnds) {
      DeadEnds.insert(line.Location);
    }
    for (const ReportedLine& line : Report->NoWayOut) {
      NoWayOut.insert(line.Location);
    }
    NeverOpen.insert(Report->PathsNeverOpen.begin(), Report->PathsNeverOpen.end());
    NeverOffered.insert(Report->PathsNeverOffered.begin(), Report->PathsNeverOffered.end());
    for (uint64_t states : Report->StatesPerLocation) {
      MostStates = std::max(MostStates, states);
    }
  }

  // Takes a slot, not a location number; a slot outside the list has 0 states. Report is not
  // tested here, so call this only when there is one.
  uint64_t StatesAt(int32_t Slot) const {
    const auto& states = Report->StatesPerLocation;
    return Slot >= 0 && static_cast<size_t>(Slot) < states.size() ? states[Slot] : 0;
  }
};

// White for no states, the full shade for the most; the square root, so
// that places with a small share still show.
std::string Shade(uint64_t States, uint64_t Most) {
  // Example: 25 states where the most is 100 give a share of 0.5, so red is 255 - 128 * 0.5 = 191
  // and the colour is #bfd9f0. Most is 0 when nothing was explored, and the test avoids dividing
  // by it.
  const double share = Most == 0 ? 0.0 : std::sqrt(static_cast<double>(States) / Most);
  auto mix = [share](int Full) {
    return static_cast<int>(std::lround(255 - (255 - Full) * share));
  };
  // Room for "#", six digits and the terminating null. States never exceeds Most, so each part
  // stays within 0 .. 255 and fits two digits.
  char colour[8];
  std::snprintf(colour, sizeof colour, "#%02x%02x%02x", mix(Colour::ShadeRed),
                mix(Colour::ShadeGreen), mix(Colour::ShadeBlue));
  return colour;
}

std::string Percent(uint64_t Part, uint64_t Whole) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f%%", Whole == 0 ? 0.0 : 100.0 * Part / Whole);
  return text;
}

// The first text of the location that is not blank.
std::u16string_view FirstText(const Location& Place) {
  for (int32_t k = 1; k <= Location::TextCount; ++k) {
    const std::u16string& text = Place.Texts[k].Text;
    if (std::any_of(text.begin(), text.end(), [](char16_t c) { return c > u' '; })) {
      // The view points into Place and is valid only as long as that text. If all texts are blank
      // the result is empty, and the node shows just its number.
      return text;
    }
  }
  return {};
}

// A gate decides when it can refuse some value the parameter can have.
bool IsGated(const Quest& Game, const Path& Way) {
  for (int32_t i = 1; i <= Quest::ParameterCount; ++i) {
    const Parameter& p = Game.Parameters[i];
    if (p.Active == 0) {
      continue;
    }
    const ParameterDelta& gate = Way.Deltas[i];
    // Min and Max are compared in either order. Example: for a parameter of 0 .. 10, a gate of 0
    // .. 10 refuses nothing, while a GateMin of 1 refuses 0 and makes the path gated. A set mask
    // bit or a non-empty list counts without a look at which values it refuses.
    if (gate.GateMin > std::min(p.Min, p.Max) || gate.GateMax < std::max(p.Min, p.Max) ||
        (gate.GateMask & 0x1FF) != 0 || gate.ValueGate.Count > 0 || gate.ModGate.Count > 0) {
      return true;
    }
  }
  return false;
}

bool HasCondition(const Quest& Game, const Path& Way) {
  return !TrimText(Way.Condition.Text).empty() || IsGated(Game, Way);
}

class MapWriter {
public:
  MapWriter(const Quest& Game, const ExploreReport* Explore) : Game(Game), Facts(Explore) {}

  std::string Dot() {
    // Must be set before the paths are written, as WritePath chooses the label attribute by it.
    // Exactly 200 slots still get the normal layout.
    Large = Game.PathsInUse() > LargeMapPaths;
    Out += "digraph quest {\n";
    Out += "  graph [charset=\"UTF-8\", rankdir=TB, nodesep=0.25, ranksep=0.45, "
           "fontname=\"DejaVu Sans\", fontsize=10, outputorder=edgesfirst";
    Out += Large ? std::string(", ") + LargeMapLayout : "";
    Out += "];\n";
    Out += "  node [shape=box, style=\"rounded,filled\", fillcolor=\"#ffffff\", "
           "color=\"#555555\", fontname=\"DejaVu Sans\", fontsize=10, margin=\"0.08,0.04\"];\n";
    Out += "  edge [color=\"#555555\", fontname=\"DejaVu Sans\", fontsize=9, arrowsize=0.7];\n";
    for (int32_t slot = 1; slot <= Game.LocationsInUse(); ++slot) {
      if (Game.Locations[slot]) {
        WriteLocation(slot, *Game.Locations[slot]);
      }
    }
    for (int32_t slot = 1; slot <= Game.PathsInUse(); ++slot) {
      if (Game.Paths[slot]) {
        WritePath(slot, *Game.Paths[slot]);
      }
    }
    // Target fills this set while the paths are written. A number named by several paths gives one
    // node, and the "m" prefix keeps it apart from the "l" names of real slots.
    for (int32_t number : Missing) {
      Out += "  " + Quoted("m" + std::to_string(number)) +
             " [label=" + Quoted(std::to_string(number) + "?") + ", style=dashed, " +
             Attribute("tooltip", "no location " + std::to_string(number)) + "];\n";
    }
    WriteLegend();
    Out += "}\n";
    // Out is a member, so returning it without the move would copy the whole text. The writer is
    // used up afterwards.
    return std::move(Out);
  }

private:
  void WriteLocation(int32_t Slot, const Location& Place) {
    std::string fill = Colour::Plain;
    std::string border = Colour::Border;
    std::string shape = "box";
    std::string extra;
    std::string tooltip = "location " + std::to_string(Place.Number);
    if (Place.IsStart != 0) {
      fill = Colour::StartFill;
      border = Colour::StartBorder;
      extra += ", penwidth=2.5";
      tooltip += " (start)";
    }
    // Success is tested first, so a location with both flags is drawn as a success. For a start,
    // these colours replace the earlier ones, and the later penwidth wins in dot.
    if (Place.IsSuccess != 0) {
      fill = Colour::SuccessFill;
      border = Colour::SuccessBorder;
      extra += ", penwidth=2, peripheries=2";
      tooltip += " (success)";
    } else if (Place.IsFail != 0) {
      fill = Colour::FailureFill;
      border = Colour::FailureBorder;
      shape = "octagon";
      extra += ", penwidth=2";
      tooltip += " (failure)";
    }
    // Runs after the kind is settled: exploring replaces the fill, while border and shape still
    // tell start, success and failure.
    if (Facts.Report != nullptr) {
      ColourByExplore(Slot, Place.Number, fill, extra, tooltip);
    }
    std::string label = "<b>" + std::to_string(Place.Number) + "</b>";
    // Shortened before it is escaped; the other way round, the cut could fall inside an entity.
    const std::string text = ShortMapText(FirstText(Place), LocationTextLength);
    if (!text.empty()) {
      label += "<br/>" + HtmlLabelLines(text, LocationLineWidth);
    }
    Out += "  " + Quoted(NodeName(Slot)) + " [label=<" + label + ">, shape=" + shape + ", " +
           Attribute("fillcolor", fill) + ", " + Attribute("color", border) + extra + ", " +
           Attribute("tooltip", tooltip) + "];\n";
  }

  void ColourByExplore(int32_t Slot, int32_t Number, std::string& Fill, std::string& Extra,
                       std::string& Tooltip) const {
    // Play goes to the last slot of a number given twice, never to the
    // others, which make the search list the number as unreachable too.
    const bool unreached = Facts.Unreachable.count(Number) != 0 && Facts.StatesAt(Slot) == 0;
    // Example: with number 5 in slots 2 and 7, play goes to slot 7. Slot 2 is greyed by the second
    // test, and slot 7 keeps its colour if it has explored states.
    if (unreached || Game.FindLocationIndex(Number) != Slot) {
      Fill = Colour::GreyFill;
      Extra += std::string(", fontcolor=") + Quoted(Colour::GreyText);
      Tooltip += ", unreachable";
      return;
    }
    const bool deadEnd = Facts.DeadEnds.count(Number) != 0;
    const bool noWayOut = Facts.NoWayOut.count(Number) != 0;
    const uint64_t states = Facts.StatesAt(Slot);
    // Being stuck outranks the shade, so the state count of such a place shows only in its
    // tooltip.
    Fill = deadEnd || noWayOut ? Colour::StuckFill : Shade(states, Facts.MostStates);
    Tooltip += deadEnd ? ", dead end" : "";
    Tooltip += noWayOut ? ", no way out" : "";
    // The percentage is of all states, the shade relative to the busiest location: with 30 of 300
    // states, the busiest has the full shade and reads 10.0%.
    Tooltip += ", " + std::to_string(states) + " explored states (" +
               Percent(states, Facts.Report->States) + ")";
  }

  void WritePath(int32_t Slot, const Path& Way) {
    const bool conditional = HasCondition(Game, Way);
    std::string label =
        HtmlLabelLines(ShortMapText(Way.AnswerText.Text, AnswerLength), AnswerLineWidth);
    std::string marks;
    std::string tooltip = QuestPathName(Way.Number, Slot);
    std::string extra;
    if (conditional) {
      marks += ConditionMark;
      tooltip += ": condition";
      extra += ", style=dashed";
    }
    if (Way.PassLimit > 0) {
      // Example: a conditional path with a limit of 3 is marked "◆ ×3", and its tooltip ends in ":
      // condition, at most 3 passes".
      marks +=
          (marks.empty() ? "" : " ") + std::string(PassLimitMark) + std::to_string(Way.PassLimit);
      tooltip += std::string(conditional ? ", " : ": ") + "at most " +
                 std::to_string(Way.PassLimit) + (Way.PassLimit == 1 ? " pass" : " passes");
    }
    if (!marks.empty()) {
      // Added after HtmlLabelLines has run, which would otherwise escape the line break.
      label += (label.empty() ? "" : "<br/>") + marks;
    }
    if (Facts.Report != nullptr &&
        (Facts.NeverOpen.count(Slot) != 0 || Facts.NeverOffered.count(Slot) != 0)) {
      extra += std::string(", ") + Attribute("color", Colour::GreyLine) + ", " +
               Attribute("fontcolor", Colour::GreyText);
      // A path in both sets is called never offered.
      tooltip += Facts.NeverOffered.count(Slot) != 0 ? ", never offered" : ", never open";
    }
    Out += "  " + Quoted(Target(Way.FromLocation)) + " -> " + Quoted(Target(Way.ToLocation)) +
           (Large ? " [xlabel=<" : " [label=<") + label + ">" + extra + ", " +
           Attribute("tooltip", tooltip) + "];\n";
  }

  // The node of the location play goes to for Number.
  std::string Target(int32_t Number) {
    // A result of 0 or less counts as not found. The name returned then, such as "m12", refers to
    // a node that Dot writes after the paths.
    const int32_t slot = Game.FindLocationIndex(Number);
    if (slot > 0) {
      return NodeName(slot);
    }
    Missing.insert(Number);
    return "m" + std::to_string(Number);
  }

  static std::string NodeName(int32_t Slot) { return "l" + std::to_string(Slot); }

  void WriteLegend() {
    std::string rows;
    auto row = [&rows](const std::string& Cell) { rows += "<tr>" + Cell + "</tr>"; };
    auto box = [](const char* Fill, const char* Border, const char* Text) {
      return std::string("<td bgcolor=\"") + Fill + "\" color=\"" + Border + "\">" + Text + "</td>";
    };
    row("<td border=\"0\"><b>Legend</b></td>");
    row(box(Colour::StartFill, Colour::StartBorder, "start"));
    row(box(Colour::SuccessFill, Colour::SuccessBorder, "success"));
    row(box(Colour::FailureFill, Colour::FailureBorder, "failure"));
    row(std::string("<td border=\"0\">") + ConditionMark + " dashed: a condition or gates</td>");
    row(std::string("<td border=\"0\">") + PassLimitMark + "N: at most N passes</td>");
    if (const ExploreReport* report = Facts.Report) {
      row(box(Colour::GreyFill, Colour::GreyLine, "unreachable, never open"));
      row(box(Colour::StuckFill, Colour::Border, "dead end, no way out"));
      // Equal arguments give the full shade. The temporary string lives until box has copied its
      // characters.
      row(box(Shade(1, 1).c_str(), Colour::Border, "most explored states"));
      // Complete outranks Sampled; a report with neither counts as stopped.
      const char* extent = report->Complete ? "complete" : report->Sampled ? "sampled" : "stopped";
      row("<td border=\"0\">" + std::to_string(report->States) + " states, " + extent + "</td>");
    }
    Out += "  \"legend\" [shape=plaintext, style=solid, margin=0, label=<<table border=\"0\" "
           "cellborder=\"1\" cellspacing=\"2\" cellpadding=\"3\">" +
           rows + "</table>>, tooltip=\"legend\"];\n";
  }

  // A reference, so the quest must outlive the writer.
  const Quest& Game;
  ExploreFacts Facts;
  std::set<int32_t> Missing;
  bool Large = false;
  std::string Out;
};

} // namespace

// Explore may be null, which gives the map without exploration colours. The returned text refers
// to neither argument.
std::string QuestMapDot(const Quest& Game, const ExploreReport* Explore) {
  return MapWriter(Game, Explore).Dot();
}
