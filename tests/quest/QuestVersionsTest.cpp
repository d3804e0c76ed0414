// Every field of a quest written in each of the 13 versions and read back:
// what the version stores comes back, everything else keeps its default.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "QuestBuilder.h"
#include "support/CodePage.h"

namespace {

// Trimming removes the line break that reading puts before each chunk, so a text set as "target"
// equals the loaded one. Differences in outer whitespace therefore do not show in the field table.
std::string Str(const std::u16string& Text) {
  return WideToAnsi(TrimText(Text));
}
std::string Str(int64_t Value) {
  return std::to_string(Value);
}
// The bit pattern is compared as an integer, because std::to_string on a double keeps only six
// decimals and would let small differences pass as equal.
std::string Bits(double Value) {
  uint64_t bits;
  std::memcpy(&bits, &Value, sizeof bits);
  return std::to_string(bits);
}
// Slots in use run from 1 to Count, so Values[0] is left out. A list with Include 0 and the values
// 1 and 12 becomes "0:1,12,", which lets one string comparison cover the flag, the count and the
// order.
std::string Str(const ValueList& List) {
  std::string s = std::to_string(List.Include) + ":";
  for (int32_t i = 1; i <= List.Count; ++i) {
    s += std::to_string(List.Values[i]) + ",";
  }
  return s;
}

std::u16string U(const std::string& Text) {
  return AnsiToWide(Text);
}

// A quest in which every stored field differs from its default.
void FillRich(QuestBuilder& B) {
  Quest& g = B.Game();
  // Each set must differ from 1 << code. Code 2 would give 4 while the set holds 0x55, and that
  // difference is how the derived-set test tells a set read from the file from one worked out from
  // its code.
  g.SelectorACode = 2;
  g.SelectorASet = 0x55;
  g.HeaderFlag = 7;
  g.SelectorBCode = 3;
  g.SelectorBSet = 0x21;
  g.SelectorCCode = 1;
  g.SelectorCSet = 0x13;
  g.SelectorDCode = 4;
  g.SelectorDSet = 0x44;
  // The eight values are all different, so two exchanged fields or a shifted read show up as a
  // wrong number.
  g.HeaderValue1 = 1001;
  g.HeaderValue2 = 1002;
  g.HeaderValue3 = 1003;
  g.HeaderValue4 = 1004;
  g.HeaderValue5 = 1005;
  g.HeaderValue6 = 1006;
  g.HeaderValue7 = 1007;
  g.HeaderValue8 = 1008;
  g.QuestDescription.Text = u"Описание <Ranger>";
  g.QuestSuccessGovMessage.Text = u"success";
  g.QuestTargetName.Text = u"target";
  // Only ToStar, Date and Ranger, tags 0, 4 and 8, have rows in FieldRows. The other tags are
  // covered by the byte comparison in WritingWhatWasReadGivesTheSameBytes.
  TextField* tags[] = {&g.ToStar, &g.Parsec,     &g.Artefact, &g.ToPlanet, &g.Date,
                       &g.Money,  &g.FromPlanet, &g.FromStar, &g.Ranger};
  for (int i = 0; i < 9; ++i) {
    tags[i]->Text = U("tag " + std::to_string(i));
  }
  // All 48 parameters are filled whatever version is tested; how many of them the version keeps is
  // decided by ParameterCountOf. Parameter 3 gets the bounds -3 and 103 and the start value 5, the
  // numbers the later checks expect.
  for (int32_t i = 1; i <= 48; ++i) {
    Parameter& p =
        B.ActivateParameter(i, -i, 100 + i, i + 2, U("view " + std::to_string(i) + " <>"));
    p.CriticalKind = i % 4;
    p.Hidden = 1;
    p.ShowAtZero = 0;
    p.CriticalAtMin = 0;
    p.AuxFlag = 2;
    p.Name.Text = U("name " + std::to_string(i));
    p.CriticalMessage.Text = U("critical " + std::to_string(i));
    p.ViewStringCount = 2;
    // The two bands meet at 10 and 11 and cover the bounds without a gap: parameter 3 has -3..10
    // and 11..103.
    p.ViewStrings[1].From = -i;
    p.ViewStrings[1].To = 10;
    p.ViewStrings[1].Text.Text = U("low " + std::to_string(i));
    p.ViewStrings[2].From = 11;
    p.ViewStrings[2].To = 100 + i;
    p.ViewStrings[2].Text.Text = U("high " + std::to_string(i));
    // Ends with the start value, which form R4 keeps apart from its list.
    p.StartRange.Clear();
    // Equal ends make single-value intervals, so parameter 3 ends up with the range text "[3;5]".
    p.StartRange.AddInterval(i, i);
    p.StartRange.AddInterval(i + 2, i + 2);
  }
  // The offset k sets the owners apart: locations pass 1 to 3 and paths 11 and 12. Change 5 of
  // location 2 gets Amount 7 and the formula "[p5]+2". Amounts alone can coincide between owners,
  // but the texts carry both j and k and cannot.
  auto fillDeltas = [](std::array<ParameterDelta, 49>& deltas, int32_t k) {
    for (int32_t j = 1; j <= 48; ++j) {
      ParameterDelta& d = deltas[j];
      d.GateMask = j;
      d.GateMin = -j;
      d.GateMax = 10 * j;
      d.Amount = j + k;
      d.IsPercent = 1;
      d.IsAssign = 1;
      d.IsFormula = 1;
      d.Formula.Text = U("[p" + std::to_string(j) + "]+" + std::to_string(k));
      d.CriticalText.Text = U("crit " + std::to_string(k) + "." + std::to_string(j));
      d.ViewChange = 1 + j % 2;
      d.AuxFlag = 1;
      // Include has to be 0 here, since 1 is what a record form without the list leaves behind;
      // with 1, a lost Include byte would go unnoticed.
      d.ValueGate.Include = 0;
      d.ValueGate.Add(j);
      d.ValueGate.Add(j + k);
      d.ModGate.Add(2);
    }
  };
  for (int32_t k = 1; k <= 3; ++k) {
    Location& loc = B.AddLocation(40 + k);
    loc.AuxValue1 = 10 + k;
    loc.AuxValue2 = 20 + k;
    loc.DayCost = 30 + k;
    loc.Name.Text = U("place " + std::to_string(k));
    loc.CurrentText.Clear();
    for (int32_t t = 1; t <= 10; ++t) {
      loc.Texts[t].Text = U("text " + std::to_string(k) + "." + std::to_string(t));
    }
    loc.TextByFormula = 1;
    loc.NextText = 3;
    loc.TextFormula.Text = u"[p1]+1";
    loc.TextAsFallback = 1;
    loc.AuxFlag = 1;
    // Each of the three flags is set in a different location, so an exchange between any two of
    // them changes at least one row.
    loc.IsStart = k == 1;
    loc.IsSuccess = k == 2;
    loc.IsFail = k == 3;
    fillDeltas(loc.Deltas, k);
  }
  for (int32_t k = 1; k <= 2; ++k) {
    // The first path has 41 at both ends and the second has 41 and 42, so it is the second that
    // reveals exchanged ends.
    Path& path = B.AddPath(41, 40 + k, U("answer " + std::to_string(k)), U("result"));
    // 1.25 and 2.25 are exact in binary and differ from the 1.0 a path has when its form stores no
    // probability.
    path.Probability = 0.25 + k;
    path.AuxFlag = 0;
    path.AlwaysShow = 1;
    path.DayCost = 5 + k;
    path.ShowOrder = 7 + k;
    path.Number = 60 + k;
    // 0 and 3 both avoid the default limit of 1, so neither path can pass by keeping its default.
    path.PassLimit = k == 1 ? 0 : 3;
    path.Condition.Text = u"[p1]>0";
    fillDeltas(path.Deltas, 10 + k);
  }
}

// One row of the table that drives the field test. Get renders a field as text, so fields of
// different types share one comparison, and Stored says for a version number whether the file
// carries the field. The same Get is applied to the loaded, the filled and the plain quest.
struct FieldRow {
  std::string Name;
  std::function<std::string(const Quest&)> Get;
  std::function<bool(int32_t)> Stored;
};

bool Always(int32_t) {
  return true;
}
// First is captured by value because the returned predicate outlives this call. It suits fields
// that stay in the format once added; a field that was dropped later needs its own predicate, as
// ViewText has.
auto From(int32_t First) {
  return [First](int32_t V) { return V >= First; };
}
// Gives 9 parameters up to 1111111114, 12 up to 1111111118, 24 up to 1111111122 and 48 for
// 1111111123. Rows beyond the count are still checked, but against the default.
int32_t ParameterCountOf(int32_t V) {
  return V <= 1111111114 ? 9 : V <= 1111111118 ? 12 : V <= 1111111122 ? 24 : 48;
}
int32_t LocationDeltasOf(int32_t V) {
  return ParameterCountOf(V);
}
// Paths do not follow the parameter count. Versions 1111111119 to 1111111121 hold 48 changes per
// path although they define 24 parameters, and only 1111111122 holds 24. The == is therefore
// essential: with <= those three versions would be expected to lose changes 25 to 48.
int32_t PathDeltasOf(int32_t V) {
  return V <= 1111111114 ? 9 : V <= 1111111118 ? 12 : V == 1111111122 ? 24 : 48;
}

// Adds 13 rows for each of the 48 slots, 624 per owner, whatever the version. A slot above
// CountOf(version) counts as not stored, so in 1111111116 change 13 of a location must read back
// as the default. Deltas must return a reference into the quest it is given.
void AddDeltaRows(std::vector<FieldRow>& Rows, const std::string& Owner,
                  std::function<const std::array<ParameterDelta, 49>&(const Quest&)> Deltas,
                  std::function<int32_t(int32_t)> CountOf) {
  for (int32_t j = 1; j <= 48; ++j) {
    const std::string name = Owner + ".Deltas[" + std::to_string(j) + "].";
    auto row = [&](const std::string& field, std::function<std::string(const ParameterDelta&)> get,
                   std::function<bool(int32_t)> stored) {
      // The row lambdas copy j, Deltas, get, CountOf and stored, because the rows are called long
      // after this loop and its locals are gone.
      Rows.push_back({name + field, [=](const Quest& g) { return get(Deltas(g)[j]); },
                      [=](int32_t V) { return j <= CountOf(V) && stored(V); }});
    };
    row(
        "GateMin", [](const ParameterDelta& d) { return Str(d.GateMin); }, Always);
    row(
        "GateMax", [](const ParameterDelta& d) { return Str(d.GateMax); }, Always);
    row(
        "Amount", [](const ParameterDelta& d) { return Str(d.Amount); }, Always);
    row(
        "ViewChange", [](const ParameterDelta& d) { return Str(d.ViewChange); }, Always);
    row(
        "AuxFlag", [](const ParameterDelta& d) { return Str(d.AuxFlag); }, Always);
    row(
        "IsPercent", [](const ParameterDelta& d) { return Str(d.IsPercent); }, Always);
    row(
        "CriticalText", [](const ParameterDelta& d) { return Str(d.CriticalText.Text); }, Always);
    // The gates start together at 1111111116, IsAssign follows one version later and the formula
    // pair at 1111111119. These steps correspond to the change forms D2, D3 and D4 that
    // RecordFormsTest assembles by hand.
    row(
        "GateMask", [](const ParameterDelta& d) { return Str(d.GateMask); }, From(1111111116));
    row(
        "ValueGate", [](const ParameterDelta& d) { return Str(d.ValueGate); }, From(1111111116));
    row(
        "ModGate", [](const ParameterDelta& d) { return Str(d.ModGate); }, From(1111111116));
    row(
        "IsAssign", [](const ParameterDelta& d) { return Str(d.IsAssign); }, From(1111111117));
    row(
        "IsFormula", [](const ParameterDelta& d) { return Str(d.IsFormula); }, From(1111111119));
    row(
        "Formula", [](const ParameterDelta& d) { return Str(d.Formula.Text); }, From(1111111119));
  }
}

// Builds the table of checked fields. The getters dereference Locations[1..3] and Paths[1..2], so
// a quest handed to them needs at least that many. Selector sets, view strings, start ranges and
// CurrentText have no rows, because some versions derive them instead of leaving a default; a
// separate test covers those.
std::vector<FieldRow> FieldRows() {
  std::vector<FieldRow> rows;
  auto game = [&](const std::string& name, std::function<std::string(const Quest&)> get,
                  std::function<bool(int32_t)> stored) {
    rows.push_back({name, get, stored});
  };
  game(
      "SelectorACode", [](const Quest& g) { return Str(g.SelectorACode); }, Always);
  game(
      "HeaderFlag", [](const Quest& g) { return Str(g.HeaderFlag); }, From(1111111112));
  game(
      "SelectorBCode", [](const Quest& g) { return Str(g.SelectorBCode); }, Always);
  game(
      "SelectorCCode", [](const Quest& g) { return Str(g.SelectorCCode); }, Always);
  game(
      "SelectorDCode", [](const Quest& g) { return Str(g.SelectorDCode); }, Always);
  game(
      "HeaderValue1", [](const Quest& g) { return Str(g.HeaderValue1); }, Always);
  game(
      "HeaderValue2", [](const Quest& g) { return Str(g.HeaderValue2); }, Always);
  game(
      "HeaderValue3", [](const Quest& g) { return Str(g.HeaderValue3); }, Always);
  game(
      "HeaderValue4", [](const Quest& g) { return Str(g.HeaderValue4); }, Always);
  game(
      "HeaderValue5", [](const Quest& g) { return Str(g.HeaderValue5); }, Always);
  game(
      "HeaderValue6", [](const Quest& g) { return Str(g.HeaderValue6); }, Always);
  game(
      "HeaderValue7", [](const Quest& g) { return Str(g.HeaderValue7); }, From(1111111120));
  game(
      "HeaderValue8", [](const Quest& g) { return Str(g.HeaderValue8); }, From(1111111121));
  game(
      "QuestDescription", [](const Quest& g) { return Str(g.QuestDescription.Text); }, Always);
  game(
      "QuestSuccessGovMessage", [](const Quest& g) { return Str(g.QuestSuccessGovMessage.Text); },
      Always);
  game(
      "QuestTargetName", [](const Quest& g) { return Str(g.QuestTargetName.Text); }, Always);
  game(
      "ToStar", [](const Quest& g) { return Str(g.ToStar.Text); }, Always);
  game(
      "Date", [](const Quest& g) { return Str(g.Date.Text); }, Always);
  game(
      "Ranger", [](const Quest& g) { return Str(g.Ranger.Text); }, Always);
  game(
      "LocationCount", [](const Quest& g) { return Str(g.LocationCount); }, Always);
  game(
      "PathCount", [](const Quest& g) { return Str(g.PathCount); }, Always);

  // Rows exist for all 48 parameters, so those above the version's count are checked for staying
  // at their defaults.
  for (int32_t i = 1; i <= 48; ++i) {
    const std::string name = "Parameters[" + std::to_string(i) + "].";
    auto par = [&](const std::string& field, std::function<std::string(const Parameter&)> get,
                   std::function<bool(int32_t)> stored) {
      rows.push_back({name + field, [=](const Quest& g) { return get(g.Parameters[i]); },
                      [=](int32_t V) { return i <= ParameterCountOf(V) && stored(V); }});
    };
    par(
        "Min", [](const Parameter& p) { return Str(p.Min); }, Always);
    par(
        "Max", [](const Parameter& p) { return Str(p.Max); }, Always);
    par(
        "StartValue", [](const Parameter& p) { return Str(p.StartValue); }, Always);
    par(
        "CriticalKind", [](const Parameter& p) { return Str(p.CriticalKind); }, Always);
    par(
        "Hidden", [](const Parameter& p) { return Str(p.Hidden); }, Always);
    par(
        "ShowAtZero", [](const Parameter& p) { return Str(p.ShowAtZero); }, Always);
    par(
        "CriticalAtMin", [](const Parameter& p) { return Str(p.CriticalAtMin); }, Always);
    par(
        "Active", [](const Parameter& p) { return Str(p.Active); }, Always);
    par(
        "Name", [](const Parameter& p) { return Str(p.Name.Text); }, Always);
    par(
        "CriticalMessage", [](const Parameter& p) { return Str(p.CriticalMessage.Text); }, Always);
    par(
        "AuxFlag", [](const Parameter& p) { return Str(p.AuxFlag); }, From(1111111118));
    // The one row whose field ends instead of starting: up to 1111111112 a parameter has a single
    // view text, and later versions store view strings in its place.
    par(
        "ViewText", [](const Parameter& p) { return Str(p.ViewText.Text); },
        [](int32_t V) { return V <= 1111111112; });
  }

  for (int32_t k = 1; k <= 3; ++k) {
    const std::string name = "Locations[" + std::to_string(k) + "]";
    auto loc = [&](const std::string& field, std::function<std::string(const Location&)> get,
                   std::function<bool(int32_t)> stored) {
      rows.push_back(
          {name + "." + field, [=](const Quest& g) { return get(*g.Locations[k]); }, stored});
    };
    loc(
        "AuxValue1", [](const Location& l) { return Str(l.AuxValue1); }, Always);
    loc(
        "AuxValue2", [](const Location& l) { return Str(l.AuxValue2); }, Always);
    loc(
        "Number", [](const Location& l) { return Str(l.Number); }, Always);
    loc(
        "IsStart", [](const Location& l) { return Str(l.IsStart); }, Always);
    loc(
        "IsSuccess", [](const Location& l) { return Str(l.IsSuccess); }, Always);
    loc(
        "IsFail", [](const Location& l) { return Str(l.IsFail); }, Always);
    loc(
        "AuxFlag", [](const Location& l) { return Str(l.AuxFlag); }, Always);
    loc(
        "Name", [](const Location& l) { return Str(l.Name.Text); }, Always);
    loc(
        "Texts[1]", [](const Location& l) { return Str(l.Texts[1].Text); }, Always);
    // Old versions hold one text per location, which lands in slot 1; slots 2 to 10 are filled
    // from 1111111116 on. t is captured by value because the getter runs after the loop.
    for (int32_t t = 2; t <= 10; ++t) {
      loc(
          "Texts[" + std::to_string(t) + "]",
          [t](const Location& l) { return Str(l.Texts[t].Text); }, From(1111111116));
    }
    loc(
        "DayCost", [](const Location& l) { return Str(l.DayCost); }, From(1111111116));
    loc(
        "TextByFormula", [](const Location& l) { return Str(l.TextByFormula); }, From(1111111116));
    loc(
        "NextText", [](const Location& l) { return Str(l.NextText); }, From(1111111116));
    loc(
        "TextAsFallback", [](const Location& l) { return Str(l.TextAsFallback); },
        From(1111111119));
    // TextByFormula is stored from 1111111116 but the formula itself only from 1111111121, so in
    // the versions between a location reads back with the flag set and an empty formula.
    loc(
        "TextFormula", [](const Location& l) { return Str(l.TextFormula.Text); }, From(1111111121));
    // The explicit "-> const auto&" matters: without it the lambda would return a copy of the
    // array, and the reference passed on by std::function would dangle.
    AddDeltaRows(
        rows, name, [k](const Quest& g) -> const auto& { return g.Locations[k]->Deltas; },
        LocationDeltasOf);
  }

  for (int32_t k = 1; k <= 2; ++k) {
    const std::string name = "Paths[" + std::to_string(k) + "]";
    auto path = [&](const std::string& field, std::function<std::string(const Path&)> get,
                    std::function<bool(int32_t)> stored) {
      rows.push_back(
          {name + "." + field, [=](const Quest& g) { return get(*g.Paths[k]); }, stored});
    };
    path(
        "Number", [](const Path& p) { return Str(p.Number); }, Always);
    path(
        "FromLocation", [](const Path& p) { return Str(p.FromLocation); }, Always);
    path(
        "ToLocation", [](const Path& p) { return Str(p.ToLocation); }, Always);
    path(
        "AuxFlag", [](const Path& p) { return Str(p.AuxFlag); }, Always);
    path(
        "AnswerText", [](const Path& p) { return Str(p.AnswerText.Text); }, Always);
    path(
        "ResultText", [](const Path& p) { return Str(p.ResultText.Text); }, Always);
    path(
        "AlwaysShow", [](const Path& p) { return Str(p.AlwaysShow); }, From(1111111112));
    path(
        "PassLimit", [](const Path& p) { return Str(p.PassLimit); }, From(1111111114));
    path(
        "Probability", [](const Path& p) { return Bits(p.Probability); }, From(1111111116));
    path(
        "DayCost", [](const Path& p) { return Str(p.DayCost); }, From(1111111116));
    path(
        "Condition", [](const Path& p) { return Str(p.Condition.Text); }, From(1111111119));
    path(
        "ShowOrder", [](const Path& p) { return Str(p.ShowOrder); }, From(1111111122));
    AddDeltaRows(
        rows, name, [k](const Quest& g) -> const auto& { return g.Paths[k]->Deltas; },
        PathDeltasOf);
  }
  return rows;
}

class QuestVersions : public ::testing::TestWithParam<int32_t> {};

// Each row is expected to match the filled quest when the version stores the field and the plain
// one otherwise. EXPECT rather than ASSERT lets a run list all differing fields by name.
TEST_P(QuestVersions, EveryStoredFieldComesBackAndTheRestKeepsItsDefault) {
  const int32_t version = GetParam();
  QuestBuilder rich;
  FillRich(rich);
  // The same shape with nothing set: what a field the version does not
  // store reads back as.
  QuestBuilder plain;
  for (int32_t k = 1; k <= 3; ++k) {
    plain.AddLocation(0);
  }
  for (int32_t k = 1; k <= 2; ++k) {
    // The path is cleared after being added, so that the comparison uses the defaults of a cleared
    // path and not whatever AddPath has set.
    plain.AddPath(0, 0, u"").Clear();
  }

  const std::unique_ptr<Quest> loaded = rich.Reload(version);
  for (const FieldRow& row : FieldRows()) {
    const bool stored = row.Stored(version);
    const std::string expected = row.Get(stored ? rich.Game() : plain.Game());
    EXPECT_EQ(row.Get(*loaded), expected) << row.Name << (stored ? " (stored)" : " (default)");
  }
}

TEST_P(QuestVersions, DerivedSelectorSetsViewStringsAndStartRanges) {
  const int32_t version = GetParam();
  QuestBuilder rich;
  FillRich(rich);
  const std::unique_ptr<Quest> g = rich.Reload(version);

  // A loaded quest reports the newest version as its FileVersion, while SourceVersion keeps the
  // one it was read from.
  EXPECT_EQ(g->FileVersion, 1111111123);
  EXPECT_EQ(g->SourceVersion, version);
  // Where the set is not stored it is 1 << code: the codes 2, 3, 1 and 4 give 4, 8, 2 and 16. A
  // and B are stored from 1111111119, C and D one version later.
  EXPECT_EQ(g->SelectorASet, version >= 1111111119 ? 0x55 : 4);
  EXPECT_EQ(g->SelectorBSet, version >= 1111111119 ? 0x21 : 8);
  EXPECT_EQ(g->SelectorCSet, version >= 1111111120 ? 0x13 : 2);
  EXPECT_EQ(g->SelectorDSet, version >= 1111111120 ? 0x44 : 16);

  // Parameter 3 lies within the 9 that even the oldest versions define, so these checks hold for
  // each version.
  const Parameter& p = g->Parameters[3];
  if (version <= 1111111112) {
    // One band over Min..Max showing the trimmed ViewText.
    EXPECT_EQ(p.ViewStringCount, 1);
    EXPECT_EQ(p.ViewStrings[1].From, -3);
    EXPECT_EQ(p.ViewStrings[1].To, 103);
    EXPECT_EQ(p.ViewStrings[1].Text.Text, u"view 3 <>");
  } else {
    EXPECT_EQ(p.ViewStringCount, 2);
    EXPECT_EQ(p.ViewStrings[2].From, 11);
    EXPECT_EQ(p.ViewStrings[2].To, 103);
    EXPECT_EQ(TrimText(p.ViewStrings[2].Text.Text), u"high 3");
  }
  // Up to 1111111118 only the start value 5 is available to build the range; later versions also
  // carry the 3.
  EXPECT_EQ(p.StartRange.ToText(), version <= 1111111118 ? "[5]" : "[3;5]");
  EXPECT_EQ(p.StartList.Count, 0);
  // Parameters a version does not define keep an empty start range, except
  // in the two versions that append every StartValue.
  const bool appends = version == 1111111119 || version == 1111111120;
  if (version < 1111111123) {
    // An empty range prints as "[" without a closing bracket. In the two appending versions the
    // default StartValue 0 turns it into "[0]".
    EXPECT_EQ(g->Parameters[48].StartRange.ToText(), appends ? "[0]" : "[");
  }

  const Location& loc = *g->Locations[1];
  EXPECT_EQ(loc.CurrentText.Text,
            version <= 1111111115 ? MessageTexts->ValueOf(u"LocationClassNewLocationText") : u"");
}

// Writes the loaded quest in its own version and compares whole files, which also covers fields
// without a row. Loaded texts start with a line break that the filled ones lack, so the writer has
// to leave it out for the bytes to agree.
TEST_P(QuestVersions, WritingWhatWasReadGivesTheSameBytes) {
  const int32_t version = GetParam();
  QuestBuilder rich;
  FillRich(rich);
  const std::vector<uint8_t> bytes = rich.Bytes(version);
  const std::unique_ptr<Quest> loaded = rich.Reload(version);
  EXPECT_EQ(WriteQuest(*loaded, version), bytes);
}

// Range excludes its end, so this runs 1111111111 to 1111111123. A new version needs the end
// raised and its limits added to the count functions and rows.
INSTANTIATE_TEST_SUITE_P(AllVersions, QuestVersions, ::testing::Range(1111111111, 1111111124),
                         [](const ::testing::TestParamInfo<int32_t>& info) {
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names, and they must be unique.
                           return "v" + std::to_string(info.param);
                         });

} // namespace
