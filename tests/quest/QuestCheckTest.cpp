// The quest checker: one small quest per kind of finding, each a clean
// quest with one fault put in, and the clean quest itself finding nothing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "formula/SharedRandom.h"
#include "quest/QuestBuilder.h"
#include "quest/QuestCheck.h"

namespace {

using Kind = QuestFindingKind;
using Subject = QuestSubject;

// Start 1 --"Go"--> success 2, start 1 --"Give up"--> failure 3; parameter
// 1 (0..10) shown with one view string, used by valid formulas of every use;
// the paths' gates let every value of it through.
QuestBuilder CleanQuest() {
  QuestBuilder quest;
  quest.ActivateParameter(1, 0, 10, 5, u"Сила: <>");
  Location& start = quest.Start(1, u"Развилка. Сила {[p1]*2}.");
  start.Texts[2].Text = u"Вторая развилка.";
  start.Texts[3].Text = u"Третья развилка.";
  start.TextByFormula = 1;
  start.TextFormula.Text = u"[p1] div 5 + 1";
  quest.Success(2, u"Победа.");
  quest.Fail(3, u"Поражение.");
  Path& go = quest.AddPath(1, 2, u"Идти", u"Вы идёте.");
  go.Condition.Text = u"[p1] >= 0 and [p1] in [0..10]";
  go.Deltas[1].IsFormula = 1;
  go.Deltas[1].Formula.Text = u"[p1] + 1";
  go.Deltas[1].GateMax = 10;
  quest.AddPath(1, 3, u"Сдаться").Deltas[1].GateMax = 10;
  return quest;
}

struct ExpectedFinding {
  Kind FindingKind;
  Subject About;
  int32_t Number;
  bool operator==(const ExpectedFinding&) const = default;
};

void PrintTo(const ExpectedFinding& e, std::ostream* os) {
  *os << QuestFindingKindName(e.FindingKind) << " " << QuestSubjectName(e.About) << " " << e.Number;
}

struct CheckCase {
  const char* Name;
  std::function<void(QuestBuilder&)> Fault;
  std::vector<ExpectedFinding> Expected;
};

std::vector<ExpectedFinding> Found(const QuestBuilder& Quest) {
  std::vector<ExpectedFinding> found;
  for (const QuestFinding& f : CheckQuest(*Quest.Reload())) {
    found.push_back({f.Kind, f.Subject, f.Number});
  }
  return found;
}

Path& PathNumber(QuestBuilder& Quest, int32_t Number) {
  return *Quest.Game().Paths[Number];
}

const std::vector<CheckCase> Cases = {
    {"NoStartLocation",
     [](QuestBuilder& q) { q.Game().Locations[1]->IsStart = 0; },
     {{Kind::NoStartLocation, Subject::Quest, 0}}},
    {"SeveralStartLocations",
     [](QuestBuilder& q) {
       q.Start(4, u"Другое начало");
       q.AddPath(4, 2, u"Туда").Deltas[1].GateMax = 10;
     },
     {{Kind::SeveralStartLocations, Subject::Location, 1},
      {Kind::SeveralStartLocations, Subject::Location, 4}}},
    {"SuccessLocationWithPathOut",
     [](QuestBuilder& q) { q.AddPath(2, 1, u"Ещё раз"); },
     {{Kind::EndingWithPathsOut, Subject::Location, 2}}},
    {"DeadEnd",
     [](QuestBuilder& q) {
       q.AddLocation(4, u"Тупик");
       q.AddPath(1, 4, u"В тупик");
     },
     {{Kind::DeadEnd, Subject::Location, 4}}},
    {"PathFromMissingLocation",
     [](QuestBuilder& q) { q.AddPath(9, 2, u"Ниоткуда"); },
     {{Kind::PathFromMissingLocation, Subject::Path, 3}}},
    {"PathToMissingLocation",
     [](QuestBuilder& q) { q.AddPath(1, 9, u"Никуда"); },
     {{Kind::PathToMissingLocation, Subject::Path, 3}}},
    // Play goes to the highest slot of a number; the success location in
    // slot 2 is shadowed by the one in slot 4.
    {"DuplicateLocationNumber",
     [](QuestBuilder& q) { q.Success(2, u"Другая победа"); },
     {{Kind::DuplicateLocationNumber, Subject::Location, 2}}},
    {"UnreachableLocation",
     [](QuestBuilder& q) {
       q.AddLocation(4, u"Остров");
       q.AddPath(4, 2, u"С острова");
     },
     {{Kind::UnreachableLocation, Subject::Location, 4}}},
    // The only way to failure 5 leads out of success 2, where the game ends.
    {"EndingReachedOnlyThroughAnEnding",
     [](QuestBuilder& q) {
       q.Fail(5, u"Недостижимо");
       q.AddPath(2, 5, u"После победы");
     },
     {{Kind::EndingWithPathsOut, Subject::Location, 2},
      {Kind::UnreachableEnding, Subject::Location, 5}}},
    {"ConditionWithBadParameter",
     [](QuestBuilder& q) { PathNumber(q, 1).Condition.Text = u"[p49] > 1"; },
     {{Kind::BadFormula, Subject::Path, 1}}},
    {"ChangeWithUnbalancedBrackets",
     [](QuestBuilder& q) { PathNumber(q, 1).Deltas[1].Formula.Text = u"(([p1] + 2)"; },
     {{Kind::BadFormula, Subject::Path, 1}}},
    {"BraceWithBadNumber",
     [](QuestBuilder& q) { q.Game().Locations[2]->Texts[1].Text = u"Итог: {1,2,3}"; },
     {{Kind::BadFormula, Subject::Location, 2}}},
    {"TextFormulaWithBadRange",
     [](QuestBuilder& q) { q.Game().Locations[1]->TextFormula.Text = u"[;] + 1"; },
     {{Kind::BadFormula, Subject::Location, 1}}},
    {"BraceOfWhichNothingIsLeft",
     [](QuestBuilder& q) { PathNumber(q, 1).ResultText.Text = u"Вы {идёте}."; },
     {{Kind::BadFormula, Subject::Path, 1}}},
    {"ChangeOnAnInactiveParameter",
     [](QuestBuilder& q) { PathNumber(q, 1).Deltas[1].Formula.Text = u"[p1] + [p7]"; },
     {{Kind::InactiveParameter, Subject::Path, 1}}},
    // A stray letter vanishes in the full rewriting but stops the light one
    // that conditions go through: the path would always be offered.
    {"ConditionThatPlayCannotEvaluate",
     [](QuestBuilder& q) { PathNumber(q, 1).Condition.Text = u"[p1] > x"; },
     {{Kind::FormulaFailsInPlay, Subject::Path, 1}}},
    {"TextFormulaBeyondTheTexts",
     [](QuestBuilder& q) { q.Game().Locations[1]->TextFormula.Text = u"[p1] + 20"; },
     {{Kind::TextFormulaNeverText, Subject::Location, 1}}},
    {"TextFormulaRemainderBeyondTheTexts",
     [](QuestBuilder& q) { q.Game().Locations[1]->TextFormula.Text = u"[p1] mod 3 + 4"; },
     {{Kind::TextFormulaNeverText, Subject::Location, 1}}},
    {"TextFormulaOnAnEmptySlot",
     [](QuestBuilder& q) { q.Game().Locations[1]->TextFormula.Text = u"4"; },
     {{Kind::TextFormulaNeverText, Subject::Location, 1}}},
    {"EmptyTextFormula",
     [](QuestBuilder& q) { q.Game().Locations[1]->TextFormula.Text = u" "; },
     {{Kind::BadFormula, Subject::Location, 1}}},
    {"ViewStringGap",
     [](QuestBuilder& q) {
       Parameter& p = q.Game().Parameters[1];
       p.ViewStringCount = 2;
       p.ViewStrings[1].From = 0;
       p.ViewStrings[1].To = 3;
       p.ViewStrings[2].From = 6;
       p.ViewStrings[2].To = 10;
       p.ViewStrings[2].Text.Text = u"Много: <>";
     },
     {{Kind::ViewStringGap, Subject::Parameter, 1}}},
    // Parameter 1 starts at 5 and the start location leaves it there.
    {"StartWherePathGatesMissTheStartValue",
     [](QuestBuilder& q) {
       PathNumber(q, 1).Deltas[1].GateMin = 6;
       PathNumber(q, 2).Deltas[1].GateMax = 4;
     },
     {{Kind::NoOpenPath, Subject::Location, 1}}},
    {"StartWhereValueListsMissTheStartValue",
     [](QuestBuilder& q) {
       PathNumber(q, 1).Deltas[1].ValueGate.Add(4);
       ValueList& forbidden = PathNumber(q, 2).Deltas[1].ValueGate;
       forbidden.Include = 0;
       forbidden.Add(5);
     },
     {{Kind::NoOpenPath, Subject::Location, 1}}},
    // Parameter 2 (0..3) never reaches 4, wherever the game goes.
    {"ReachedLocationWhoseGatesNeverOpen",
     [](QuestBuilder& q) {
       q.ActivateParameter(2, 0, 3, 0);
       q.AddLocation(4, u"Ворота");
       q.AddPath(1, 4, u"К воротам").Deltas[1].GateMax = 10;
       Path& gate = q.AddPath(4, 2, u"Открыть");
       gate.Deltas[1].GateMax = 10;
       gate.Deltas[2].GateMin = 4;
       gate.Deltas[2].GateMax = 9;
       Path& divisible = q.AddPath(4, 3, u"Разбить");
       divisible.Deltas[1].GateMax = 10;
       divisible.Deltas[2].GateMax = 3;
       divisible.Deltas[2].ModGate.Add(7); // only 0 of 0..3 divides by 7 ...
       divisible.Deltas[2].GateMin = 1;    // ... and 0 is below the gate
     },
     {{Kind::NoOpenPath, Subject::Location, 4}}},
    {"OutweighedPath",
     [](QuestBuilder& q) {
       PathNumber(q, 1).Probability = 1;
       q.AddPath(1, 3, u"Идти").Probability = 0.001;
     },
     {{Kind::OutweighedPath, Subject::Path, 3}}},
};

class QuestCheckCase : public ::testing::TestWithParam<CheckCase> {};

TEST_P(QuestCheckCase, FindsExactlyTheFault) {
  QuestBuilder quest = CleanQuest();
  GetParam().Fault(quest);
  EXPECT_EQ(Found(quest), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(OneFaultEach, QuestCheckCase, ::testing::ValuesIn(Cases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(QuestCheck, CleanQuestHasNoFindings) {
  EXPECT_THAT(Found(CleanQuest()), ::testing::IsEmpty());
}

// Weights in a hundredth of the strongest or more stay in the draw; a
// text formula whose result reaches at least one text is fine even when
// it can also miss; view strings may overlap and reach beyond the bounds.
TEST(QuestCheck, NoFindingsAtTheEdges) {
  QuestBuilder quest = CleanQuest();
  quest.AddPath(1, 3, u"Идти").Probability = 0.01;
  quest.Game().Locations[1]->TextFormula.Text = u"[p1] - 5";
  Parameter& p = quest.Game().Parameters[1];
  p.ViewStringCount = 2;
  p.ViewStrings[1].From = -5;
  p.ViewStrings[1].To = 6;
  p.ViewStrings[2].From = 4;
  p.ViewStrings[2].To = 20;
  // Left off the panel at 0, so 0 needs no view string.
  Parameter& hiddenAtZero = quest.ActivateParameter(2, 0, 5, 1);
  hiddenAtZero.ShowAtZero = 0;
  hiddenAtZero.ViewStrings[1].From = 1;
  EXPECT_THAT(Found(quest), ::testing::IsEmpty());
}

// A gate that some value passes keeps a location open: the start value
// passes after the start location has changed it, a later location sees
// every value of the bounds, and an inactive parameter is never gated.
TEST(QuestCheck, GatesThatSomeValuePassesAreNoFinding) {
  QuestBuilder quest = CleanQuest();
  Location& start = *quest.Game().Locations[1];
  start.Deltas[1].Amount = 3; // 5 becomes 8 on arrival
  PathNumber(quest, 1).Deltas[1].GateMin = 6;
  PathNumber(quest, 2).Deltas[1].GateMin = 6;
  quest.AddLocation(4, u"Середина");
  quest.AddPath(1, 4, u"Дальше").Deltas[1].GateMax = 10;
  Path& late = quest.AddPath(4, 2, u"Наконец");
  late.Deltas[1].GateMin = 9; // not 5, but 9 is within 0..10
  late.Deltas[1].GateMax = 10;
  late.Deltas[7].GateMin = 50; // parameter 7 is not in use
  EXPECT_THAT(Found(quest), ::testing::IsEmpty());
}

TEST(QuestCheck, LinesNameTheSubjectThePlaceAndTheFormula) {
  QuestBuilder quest = CleanQuest();
  PathNumber(quest, 1).Condition.Text = u"[p49] > 1";
  quest.Game().Parameters[1].ViewStrings[1].To = 7;
  const std::vector<QuestFinding> findings = CheckQuest(*quest.Reload());
  ASSERT_EQ(findings.size(), 2u);
  EXPECT_EQ(FormatQuestFinding(findings[0]),
            "path 1, condition \"[p49] > 1\": a parameter reference names no parameter 1..48: "
            "play cannot evaluate it and always offers the path");
  EXPECT_EQ(findings[0].Slot, 1);
  EXPECT_EQ(FormatQuestFinding(findings[1]),
            "parameter 1: no view string covers 8..10 of 0..10: the panel shows \"Can not "
            "GetVFString - Out of range\" there");

  // A path built without a number is named by its slot.
  QuestBuilder unnumbered = CleanQuest();
  PathNumber(unnumbered, 1).Number = 0;
  PathNumber(unnumbered, 1).Deltas[1].GateMin = 7;
  PathNumber(unnumbered, 2).Deltas[1].GateMin = 6;
  PathNumber(unnumbered, 2).Condition.Text = u"[p49]";
  const std::vector<QuestFinding> named = CheckQuest(*unnumbered.Reload());
  ASSERT_EQ(named.size(), 2u);
  EXPECT_EQ(FormatQuestFinding(named[0]),
            "location 1: none of its paths out can ever be open when the game starts, whatever "
            "the conditions (path in slot 1 needs parameter 1 within 7..10, which is 5 here): a "
            "game that gets here is stuck");
  EXPECT_THAT(FormatQuestFinding(named[1]), ::testing::StartsWith("path 2, condition"));
}

// The check evaluates formulas, which draws random numbers; a game played
// after it on the same thread must draw what it would have drawn anyway.
TEST(QuestCheck, LeavesTheSharedGeneratorAsItWas) {
  QuestBuilder quest = CleanQuest();
  PathNumber(quest, 1).Condition.Text = u"[1..6] > 3";
  const auto loaded = quest.Reload();
  CurrentRandom().Seed(1234);
  CheckQuest(*loaded);
  EXPECT_EQ(CurrentRandom().GetState(), 1234u);
}

// Hostile formulas end in a finding or none, never in a crash or a hang.
TEST(QuestCheck, SurvivesHostileFormulas) {
  QuestBuilder quest = CleanQuest();
  std::u16string deep(5000, u'(');
  deep += u"1" + std::u16string(5000, u')');
  std::u16string chain = u"1";
  for (int i = 0; i < 5000; ++i) {
    chain += u"+[p1]";
  }
  quest.Game().Locations[1]->TextFormula.Text = chain;
  PathNumber(quest, 1).Condition.Text = deep;
  quest.Game().Locations[2]->Texts[1].Text = u"{" + chain + u"} {[1..99999999999999]*[p1]/0}";
  EXPECT_NO_FATAL_FAILURE(CheckQuest(*quest.Reload()));
}

} // namespace
