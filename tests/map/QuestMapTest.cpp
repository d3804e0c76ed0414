// The map's dot text: every location and path of small quests with the
// marks they should carry, hostile texts kept inside their labels, the
// colours of an explore report, and, where the build draws, every quest
// laid out and drawn as SVG that parses as XML and as PNG.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "map/MapTestQuests.h"

#include "explore/ExploreReport.h"
#include "map/MapDrawing.h"
#include "map/QuestMap.h"
#include "support/CodePage.h"

#ifdef ROZEZ_TEST_XML
#include <expat.h>
#endif

namespace {

// Cuts the dot text at each newline and keeps empty lines. Text after the last newline would be
// dropped, which loses nothing in a map that ends in "}\n", as the first test checks.
std::vector<std::string> Lines(const std::string& Dot) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = Dot.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(Dot.substr(start, end - start));
  }
  return lines;
}

// The line of the node named Name, or of the edge whose tooltip names it.
std::string NodeLine(const std::string& Dot, const std::string& Name) {
  for (const std::string& line : Lines(Dot)) {
    // The closing quote keeps "l1" from matching "l10", and the bracket right after it keeps out
    // edges, whose line goes on with an arrow after the first name. A name that is not found gives
    // an empty string.
    if (line.starts_with("  \"" + Name + "\" [")) {
      return line;
    }
  }
  return "";
}
std::string EdgeLine(const std::string& Dot, const std::string& PathName) {
  for (const std::string& line : Lines(Dot)) {
    const size_t at = line.find("tooltip=\"" + PathName);
    if (line.find(" -> ") != std::string::npos && at != std::string::npos) {
      // The 9 is the length of tooltip=" so this is the character right after the name. Looking
      // for "path 1" in a tooltip "path 10" finds '0' here and passes on to the next line, while
      // "path 1: condition" finds ':' and matches.
      const char after = line[at + 9 + PathName.size()];
      if (after == '"' || after == ':' || after == ',') {
        return line;
      }
    }
  }
  return "";
}

// The HTML of a label, up to the '>' that balances its '<', as dot reads it.
std::string Label(const std::string& Line) {
  size_t at = Line.find("label=<");
  if (at == std::string::npos) {
    return "<missing>";
  }
  // Six steps lead to the '<' itself, not past it, so the loop counts it as depth 1 and ends at
  // its partner. From label=<<b>1</b>> it returns <b>1</b>, and from label=<> an empty string. The
  // two failure results contain '<' and '>', so ExpectOnlyEscapedText fails on them as well.
  at += 6;
  int depth = 0;
  for (size_t i = at; i < Line.size(); ++i) {
    depth += Line[i] == '<' ? 1 : Line[i] == '>' ? -1 : 0;
    if (depth == 0) {
      return Line.substr(at + 1, i - at - 1);
    }
  }
  return "<unbalanced>";
}

// What a label holds once the markup the map writes itself and the doubled
// backslashes are taken out: no '<', '>', '"' or '\\' may be left, and
// every '&' must start an entity.
void ExpectOnlyEscapedText(const std::string& Html) {
  std::string text = Html;
  for (const char* tag : {"<b>", "</b>", "<br/>", "\\\\"}) {
    // Backslashes go in pairs, so an odd run leaves one behind: three in a row become one, and the
    // check below reports it.
    for (size_t at; (at = text.find(tag)) != std::string::npos;) {
      text.erase(at, std::string(tag).size());
    }
  }
  EXPECT_EQ(text.find_first_of("<>\"\\"), std::string::npos) << Html;
  for (size_t at = text.find('&'); at != std::string::npos; at = text.find('&', at + 1)) {
    const std::string rest = text.substr(at);
    // These four entities are the whole list allowed. A bare '&' from a quest text, or any other
    // entity, fails here.
    EXPECT_TRUE(rest.starts_with("&amp;") || rest.starts_with("&lt;") || rest.starts_with("&gt;") ||
                rest.starts_with("&quot;"))
        << Html;
  }
}

// A quest and the name that failures are traced under. The drawing test also picks out "hostile"
// by this name for its extra checks, so renaming that entry would silently skip them.
struct NamedQuest {
  const char* Name;
  std::function<QuestBuilder()> Build;
};

const std::vector<NamedQuest>& SmallQuests() {
  static const std::vector<NamedQuest> quests = {{"coin", CoinMapQuest},
                                                 {"marked", MarkedMapQuest},
                                                 {"hostile", HostileMapQuest},
                                                 {"empty", EmptyMapQuest}};
  return quests;
}

TEST(QuestMap, NamesEveryLocationAndPathWithValidLabels) {
  for (const NamedQuest& named : SmallQuests()) {
    SCOPED_TRACE(named.Name);
    // The builder has to stay in a variable of its own: game below refers to the quest it keeps.
    QuestBuilder quest = named.Build();
    const Quest& game = quest.Game();
    const std::string dot = QuestMapDot(game, nullptr);
    EXPECT_TRUE(dot.starts_with("digraph quest {\n"));
    EXPECT_TRUE(dot.ends_with("}\n"));
    EXPECT_TRUE(IsValidUtf8(dot));
    // The cast matters where char is signed: a UTF-8 byte such as 0xD0 would be negative there and
    // count as a control character.
    for (char c : dot) {
      EXPECT_TRUE(static_cast<unsigned char>(c) >= 0x20 || c == '\n') << int(c);
    }
    // Nodes are named by slot, counted from 1, and labelled by location number. Two slots may
    // carry the same number, so the number alone could not name a node.
    for (int32_t slot = 1; slot <= game.LocationsInUse(); ++slot) {
      const std::string line = NodeLine(dot, "l" + std::to_string(slot));
      // An assertion, since the checks after it would mean nothing on an empty line. It ends the
      // whole test, so later quests are not looked at.
      ASSERT_FALSE(line.empty()) << "location slot " << slot;
      const std::string number = std::to_string(game.Locations[slot]->Number);
      EXPECT_TRUE(Label(line).starts_with("<b>" + number + "</b>")) << line;
      // The closing quote is left out because a kind such as " (start)" may follow the number.
      EXPECT_NE(line.find("tooltip=\"location " + number), std::string::npos) << line;
      ExpectOnlyEscapedText(Label(line));
    }
    for (int32_t slot = 1; slot <= game.PathsInUse(); ++slot) {
      const std::string line = EdgeLine(dot, "path " + std::to_string(slot));
      ASSERT_FALSE(line.empty()) << "path slot " << slot;
      ExpectOnlyEscapedText(Label(line));
    }
  }
}

TEST(QuestMap, MarksTheKindsOfLocationsAndPaths) {
  const std::string coin = QuestMapDot(CoinMapQuest().Game(), nullptr);
  // The whole line is compared, so a change in the order or spacing of the attributes fails here
  // too.
  EXPECT_EQ(NodeLine(coin, "l1"),
            "  \"l1\" [label=<<b>1</b><br/>Монета.>, shape=box, fillcolor=\"#dbe8fb\", "
            "color=\"#1c5bb8\", penwidth=2.5, tooltip=\"location 1 (start)\"];");
  EXPECT_NE(NodeLine(coin, "l2").find("peripheries=2, tooltip=\"location 2 (success)\""),
            std::string::npos);
  EXPECT_NE(NodeLine(coin, "l3").find("shape=octagon"), std::string::npos);
  EXPECT_NE(NodeLine(coin, "l3").find("tooltip=\"location 3 (failure)\""), std::string::npos);
  EXPECT_NE(NodeLine(coin, "legend").find("<b>Legend</b>"), std::string::npos);

  const std::string dot = QuestMapDot(MarkedMapQuest().Game(), nullptr);
  struct Case {
    const char* Path;
    const char* Ends; // where it leads; location number 4 plays in slot 5
    const char* Label;
    const char* Tooltip;
    bool Dashed;
  };
  // A condition shows as ◆, a dashed line and a word in the tooltip; a pass limit shows as × with
  // its count and leaves the line solid, as path 3 has it. Path 4 has both marks, and path 6 has
  // no text and so an empty label.
  const Case cases[] = {
      {"path 1", "\"l1\" -> \"l2\"", "Условие<br/>◆", "path 1: condition", true},
      {"path 2", "\"l1\" -> \"l3\"", "Ворота<br/>◆", "path 2: condition", true},
      {"path 3", "\"l2\" -> \"l5\"", "Дважды<br/>×2", "path 3: at most 2 passes", false},
      {"path 4", "\"l3\" -> \"l5\"", "Всё сразу<br/>◆ ×1", "path 4: condition, at most 1 pass",
       true},
      {"path 5", "\"l5\" -> \"l6\"", "Домой", "path 5", false},
      {"path 6", "\"l2\" -> \"l6\"", "", "path 6", false},
      {"path 7", "\"l3\" -> \"m77\"", "В никуда", "path 7", false},
  };
  for (const Case& c : cases) {
    const std::string line = EdgeLine(dot, c.Path);
    EXPECT_TRUE(line.starts_with(std::string("  ") + c.Ends + " [")) << line;
    EXPECT_EQ(Label(line), c.Label) << line;
    // With the closing quote this compares the tooltip to its end, so an extra mark fails as well
    // as a lacking one.
    EXPECT_NE(line.find(std::string("tooltip=\"") + c.Tooltip + "\""), std::string::npos) << line;
    EXPECT_EQ(line.find("style=dashed") != std::string::npos, c.Dashed) << line;
  }
  // A path to a location that does not exist still needs an end to point at: a node named by the
  // missing number, with m in place of l.
  EXPECT_NE(NodeLine(dot, "m77").find("tooltip=\"no location 77\""), std::string::npos);
  EXPECT_EQ(Label(NodeLine(dot, "l4")), "<b>4</b><br/>Первая четвёртая.");
  EXPECT_EQ(Label(NodeLine(dot, "l5")), "<b>4</b><br/>Вторая четвёртая.");
}

TEST(QuestMap, KeepsHostileTextsInsideTheirLabels) {
  const std::string dot = QuestMapDot(HostileMapQuest().Game(), nullptr);
  const std::string quotes = Label(NodeLine(dot, "l1"));
  // Each backslash of the quest text stands doubled in the dot text, and doubled once more in this
  // literal. Left single, \N and \G would be read by Graphviz as the names of the node and the
  // graph.
  EXPECT_EQ(quotes, "<b>1</b><br/>&quot;кавычки&quot; и<br/>\\\\&quot;обратная\\\\&quot; "
                    "черта \\\\N<br/>\\\\G \\\\l");
  const std::string markup = Label(NodeLine(dot, "l2"));
  EXPECT_NE(markup.find("&lt;b&gt;не&lt;/b&gt;"), std::string::npos) << markup;
  // The quest text already held an entity. Its '&' is escaped again, so the label shows the
  // characters as they were written.
  EXPECT_NE(markup.find("&amp;amp;"), std::string::npos) << markup;
  // The 5,000 letters are cut to a label of a few short lines.
  const std::string long_ = Label(NodeLine(dot, "l5"));
  // The size is in bytes, and a Cyrillic letter takes two in UTF-8, so the limit is well under 200
  // letters.
  EXPECT_LT(long_.size(), 200u) << long_;
  EXPECT_TRUE(long_.ends_with("…")) << long_;
}

TEST(QuestMap, ColoursWhatAnExploreReportFound) {
  QuestBuilder quest = MarkedMapQuest();
  ExploreReport report;
  report.Complete = true;
  report.States = 140;
  report.UnreachableLocations = {3, 4}; // 4: the slot play never goes to
  report.PathsNeverOpen = {2};
  report.PathsNeverOffered = {7};
  report.DeadEnds = {ReportedLine{2, {"start", "1"}, {}}};
  // This 4 is a location number and lands on slot 5, where play goes for it. The 4 among the
  // unreachable locations above is a slot, and marks l4.
  report.NoWayOut = {ReportedLine{4, {"start", "1", "1"}, {}}};
  // Entry 0 belongs to no slot. The others add up to the 140 states above, which gives the shares
  // expected below: 100 / 140 is 71.4%, 25 / 140 is 17.9%.
  report.StatesPerLocation = {0, 100, 25, 0, 0, 10, 5}; // by slot
  const std::string dot = QuestMapDot(quest.Game(), &report);

  struct NodeCase {
    const char* Node;
    const char* Fill;
    const char* Tooltip;
  };
  // A dead end or a missing way out sets the fill in place of the shade, though l2 and l5 have
  // states. For l6 the root is about 0.224, so the first colour channel falls from 255 towards 127
  // by 0.224 × 128, about 29, to 226, which is e2.
  const NodeCase nodes[] = {
      // The start keeps its border; its fill is the full shade, the most states.
      {"l1", "#7fb3e0", "location 1 (start), 100 explored states (71.4%)"},
      {"l2", "#f28b82", "location 2, dead end, 25 explored states (17.9%)"},
      {"l3", "#eeeeee", "location 3, unreachable"},
      // Play never goes to the first of two slots with the same number.
      {"l4", "#eeeeee", "location 4, unreachable"},
      {"l5", "#f28b82", "location 4, no way out, 10 explored states (7.1%)"},
      // sqrt(5 / 100) of the way from white to the full shade.
      {"l6", "#e2eef8", "location 5 (success), 5 explored states (3.6%)"},
  };
  for (const NodeCase& c : nodes) {
    const std::string line = NodeLine(dot, c.Node);
    EXPECT_NE(line.find(std::string("fillcolor=\"") + c.Fill + "\""), std::string::npos) << line;
    EXPECT_NE(line.find(std::string("tooltip=\"") + c.Tooltip + "\""), std::string::npos) << line;
  }
  // The report changes fills, while the marks of the kind stay: the border of the start and the
  // double outline of a success.
  EXPECT_NE(NodeLine(dot, "l1").find("color=\"#1c5bb8\""), std::string::npos);
  EXPECT_NE(NodeLine(dot, "l6").find("peripheries=2"), std::string::npos);
  EXPECT_NE(NodeLine(dot, "l3").find("fontcolor=\"#999999\""), std::string::npos);

  const std::string neverOpen = EdgeLine(dot, "path 2");
  EXPECT_NE(neverOpen.find("color=\"#b0b0b0\""), std::string::npos) << neverOpen;
  // What the report found comes after the path's own marks in the tooltip.
  EXPECT_NE(neverOpen.find("tooltip=\"path 2: condition, never open\""), std::string::npos);
  EXPECT_NE(EdgeLine(dot, "path 7").find("tooltip=\"path 7, never offered\""), std::string::npos);
  // The report does not name path 1, so it must not turn grey.
  EXPECT_EQ(EdgeLine(dot, "path 1").find("#b0b0b0"), std::string::npos);
  EXPECT_NE(NodeLine(dot, "legend").find("140 states, complete"), std::string::npos);

  // A report without states per location shades nothing and fails nothing.
  report.StatesPerLocation.clear();
  const std::string bare = QuestMapDot(quest.Game(), &report);
  // With a report but no counts the start turns white; it does not go back to the blue fill it has
  // on a map drawn without a report.
  EXPECT_NE(NodeLine(bare, "l1").find("fillcolor=\"#ffffff\""), std::string::npos);
}

#ifdef ROZEZ_TEST_XML
// The SVG parsed by expat: the nodes and edges Graphviz drew, and all the
// text it holds.
struct ParsedSvg {
  // Empty when the SVG parsed to its end. After an error the other fields hold what was read
  // before it.
  std::string Error;
  int Nodes = 0;
  int Edges = 0;
  std::string Text;
};

ParsedSvg ParseSvg(const std::vector<uint8_t>& Svg) {
  ParsedSvg parsed;
  XML_Parser parser = XML_ParserCreate("UTF-8");
  XML_SetUserData(parser, &parsed);
  // Expat takes plain C function pointers, so the lambdas capture nothing and reach the result
  // through the user data set above.
  XML_SetStartElementHandler(parser, [](void* Data, const XML_Char* Name, const XML_Char** Attrs) {
    auto& svg = *static_cast<ParsedSvg*>(Data);
    // Attrs holds names and values in turn and ends with a null pointer, so k is a name and k + 1
    // its value.
    for (int k = 0; Attrs[k] != nullptr; k += 2) {
      if (std::string(Name) == "g" && std::string(Attrs[k]) == "class") {
        svg.Nodes += std::string(Attrs[k + 1]) == "node" ? 1 : 0;
        svg.Edges += std::string(Attrs[k + 1]) == "edge" ? 1 : 0;
      }
    }
  });
  // Expat may hand over one run of text in several pieces, none ended by a zero, so each is
  // appended by its length.
  XML_SetCharacterDataHandler(parser, [](void* Data, const XML_Char* Text, int Length) {
    static_cast<ParsedSvg*>(Data)->Text.append(Text, static_cast<size_t>(Length));
  });
  // The last argument says that no more data follows, which makes an SVG cut off before its
  // closing tags an error too.
  if (XML_Parse(parser, reinterpret_cast<const char*>(Svg.data()), static_cast<int>(Svg.size()),
                1) == XML_STATUS_ERROR) {
    // The error code and the line are read from the parser, so this must come before it is freed.
    parsed.Error = std::string(XML_ErrorString(XML_GetErrorCode(parser))) + " at line " +
                   std::to_string(XML_GetCurrentLineNumber(parser));
  }
  XML_ParserFree(parser);
  return parsed;
}
#endif

TEST(MapDrawing, DrawsEverySmallQuestAsSvgAndPng) {
  if (!MapDrawingAvailable()) {
    GTEST_SKIP() << "this build writes dot text only";
  }
  for (const NamedQuest& named : SmallQuests()) {
    SCOPED_TRACE(named.Name);
    QuestBuilder quest = named.Build();
    const Quest& game = quest.Game();
    const std::string dot = QuestMapDot(game, nullptr);
    const std::vector<uint8_t> png = DrawMap(dot, MapFormat::Png);
    // Stops here on a result too short for the next line, which reads the first four bytes.
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(std::string(png.begin(), png.begin() + 4), "\x89PNG");
    const std::vector<uint8_t> svg = DrawMap(dot, MapFormat::Svg);
#ifdef ROZEZ_TEST_XML
    const ParsedSvg parsed = ParseSvg(svg);
    EXPECT_EQ(parsed.Error, "");
    // The node that stands for a missing location is drawn as well but is not among the quest's
    // locations, so it is counted apart.
    const int missing = dot.find("\"m77\" [") != std::string::npos ? 1 : 0;
    EXPECT_EQ(parsed.Nodes, game.LocationsInUse() + missing + 1); // and the legend
    EXPECT_EQ(parsed.Edges, game.PathsInUse());
    if (std::string(named.Name) == "hostile") {
      // The texts come through as written (line by line), Graphviz's
      // escapes untouched.
      for (const char* line : {"\"кавычки\" и", "\\\"обратная\\\" черта", "\\N \\G \\l"}) {
        EXPECT_NE(parsed.Text.find(line), std::string::npos) << line << " in " << parsed.Text;
      }
      // Expat has turned the entities back into characters, so markup typed in a quest shows up
      // here as plain text. Had it been taken for markup, the tags would be missing.
      EXPECT_NE(parsed.Text.find("<b>не</b> разметка"), std::string::npos);
    }
#else
    EXPECT_TRUE(std::string(svg.begin(), svg.end()).find("<svg") != std::string::npos);
#endif
  }
}

TEST(MapDrawing, DotTextNeedsNoLayoutAndOtherFormatsSayWhyTheyFail) {
  const std::string dot = QuestMapDot(CoinMapQuest().Game(), nullptr);
  const std::vector<uint8_t> written = DrawMap(dot, MapFormat::Dot);
  EXPECT_EQ(std::string(written.begin(), written.end()), dot);
  if (MapDrawingAvailable()) {
    // The text breaks off in the middle of an edge, so it is dot's parser that must fail, and the
    // failure must arrive as an exception.
    EXPECT_THROW(DrawMap("digraph { a -> ", MapFormat::Svg), std::runtime_error);
  } else {
    // Here the dot text is good, and drawing fails because the build has no layout.
    EXPECT_THROW(DrawMap(dot, MapFormat::Svg), std::runtime_error);
  }
  // The ending is compared without regard to case, and just the last one counts: "map.svg.txt"
  // below is no SVG.
  EXPECT_EQ(MapFormatOfFile("a/map.SVG"), MapFormat::Svg);
  EXPECT_EQ(MapFormatOfFile("map.png"), MapFormat::Png);
  EXPECT_EQ(MapFormatOfFile("map.gv"), MapFormat::Dot);
  EXPECT_EQ(MapFormatOfFile("map.svg.txt"), std::nullopt);
  EXPECT_EQ(MapFormatOfFile("map"), std::nullopt);
}

} // namespace
