#pragma once
// The quest checker for authors: everything in a loaded quest that will
// misbehave in play, found without playing it.
#include <cstdint>
#include <string>
#include <vector>

class Quest;

enum class QuestFindingKind {
  NoStartLocation,       // the game cannot start
  SeveralStartLocations, // one finding per start location
  EndingWithPathsOut,    // a success or failure location with paths out
  DeadEnd,               // no path out, neither success nor failure
  PathFromMissingLocation,
  PathToMissingLocation,
  DuplicateLocationNumber, // one finding per slot that play never reaches
  UnreachableLocation,     // not reachable from the start, conditions ignored
  UnreachableEnding,       // the same, for a success or failure location
  BadFormula,              // flagged by PrepareFormula, or nothing left of it
  InactiveParameter,       // a formula refers to a parameter not in use
  FormulaFailsInPlay,      // cannot be evaluated in the form play uses it
  TextFormulaNeverText,    // its result never names a slot that holds a text
  ViewStringGap,           // values of Min..Max without a view string
  OutweighedPath,          // dropped by the weight filter of its answer group
  NoOpenPath,              // reached, with paths out, none of which the gates ever open
};

// What a finding is about.
enum class QuestSubject { Quest, Location, Path, Parameter };

struct QuestFinding {
  QuestFindingKind Kind;
  QuestSubject Subject;
  int32_t Number = 0;  // location, path or parameter number; 0 for the quest
  int32_t Slot = 0;    // slot of the location or path; the parameter number
  std::string Place;   // where in the subject: "condition", "text 2", ...; may be empty
  std::string Reason;  // what is wrong and what play will do
  std::string Formula; // the formula's text as written (UTF-8), when one is concerned
};

// All findings, in the order: quest, locations by slot, paths by slot,
// parameters by number (each group in the order of the checks).
std::vector<QuestFinding> CheckQuest(const Quest& Game);

// "no_start_location", "dead_end", ... (stable names for scripts).
const char* QuestFindingKindName(QuestFindingKind Kind);
// "quest", "location", "path", "parameter".
const char* QuestSubjectName(QuestSubject Subject);
// "path 7", or "path in slot 7" for a path without a number.
std::string QuestPathName(int32_t Number, int32_t Slot);
// One line: "location 3: dead end: ..." or "path 7, condition \"...\": ...".
std::string FormatQuestFinding(const QuestFinding& Finding);
