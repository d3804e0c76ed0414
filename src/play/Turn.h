#pragma once
// The rules of one command over one game: a Turn reads the compiled quest
// and its model (both const) and changes only the game it was made for.
// GameRules makes one per command; the rules' files (GameTurns, PathChoice,
// ParameterChanges, ParameterPanel, TextDisplay, Answers, StoryLog,
// StepHistory, StepBack) implement it. Nothing else makes or runs one: a
// front end has GameRules' commands only. Tests of a single rule reach it
// through the one test access type (EngineTestAccess, in the tests).
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "play/GameRules.h"
#include "quest/ParameterDelta.h"
#include "support/Real.h"

class Quest;
class Range;

// Parameter changes of a location or a path: element k is parameter k.
using ParameterDeltas = std::array<ParameterDelta, 49>;

// One path out of the current location that may become an answer.
struct AnswerCandidate {
  int32_t PathIndex = -1; // -1: no candidate
  int32_t ShowOrder = 0;
  bool Enabled = false;
  std::u16string Text; // the answer text with its inserts substituted
  // Text trimmed: candidates with the same key form one group. Group is the
  // index of the group's first candidate, -1 until it is grouped.
  std::u16string_view Key;
  int32_t Group = -1;
};

// The answers a location offers, one pick per group of candidates, in the
// order the groups first appear (until sorted by ShowOrder).
struct ChosenAnswers {
  std::array<AnswerCandidate*, GameState::MaxCandidates> Picks;
  int32_t Count = 0;
};

struct RuleScratch {
  std::vector<AnswerCandidate> CandidateBuffer;
  std::u16string TagScratch;
  std::u16string BraceScratch;
  std::string ItemScratch;
  std::u16string ShownScratch;
  std::u16string ResultScratch;
  std::string CaptionScratch;
  std::u16string ComposeScratch;
  std::u16string WaitingText; // the text of the wait that just ended
  // (Start, Length) of the blue spans of the text composed last; Start is
  // 1-based in ComposedStory.
  std::vector<std::pair<int32_t, int32_t>> ColorSpans;
  int32_t ColorSpanCount = 0;

  // Buffers are kept from click to click so that ordinary texts cost no
  // allocation; one grown by a very long text is given back after the
  // command instead, so that such a text is not held twice over.
  static constexpr size_t KeptUnits = size_t{1} << 18;
  void ReleaseLarge(GameState& Game);
};

// The tags of Text ("<Ranger>", "<br>", "<CurDate>" ...) replaced from the
// quest's texts and the game's own, coloured or not, into Out (not Text).
void SubstituteQuestTags(const Quest& Model, const GameState& G, std::u16string_view Text,
                         bool Colour, std::u16string& Out);

// Every occurrence of Find in Source replaced, left to right, without
// scanning a replacement again; an empty Find leaves Source as it is.
std::u16string StringReplaceVx(const std::u16string& Source, const std::u16string& Find,
                               const std::u16string& Replacement);
// Whether Sub stands in Text from the 1-based Index on.
bool StringStartsFrom(const std::u16string& Text, int32_t Index, const std::u16string& Sub);

class Turn {
public:
  static constexpr int32_t ParameterCount = GameRules::ParameterCount;
  static constexpr int32_t MaxAnswers = GameRules::MaxAnswers;
  static constexpr int32_t MaxCandidates = GameRules::MaxCandidates;
  static constexpr int32_t AutoPathChainLimit = GameRules::AutoPathChainLimit;
  static constexpr int32_t UnlimitedPasses = GameRules::UnlimitedPasses;
  static constexpr int32_t HistoryLastRow = GameRules::HistoryLastRow;

private:
  friend class GameRules;
  friend struct EngineTestAccess;

  Turn(const CompiledQuest& Quest, GameState& Game, RuleScratch& Buffers, GameEvents& Out);

  const CompiledQuest& Compiled;
  const Quest& Model;
  GameState& G;
  RuleScratch& S;
  GameEvents& Events;

  // --- Commands (GameTurns.cpp)
  void StartGame();
  // Runs the pending action of the answer just selected.
  void ProcessAction();
  void Message(std::string Text);

  // --- Turns: arrival after arrival, suspended at a continue wait
  enum class Arrival { Stays, TakesAutomaticPath, Waits };
  enum class PathTaken { None, Taken, Waits };
  void TakeAnswer();
  // Arrivals and automatic paths in a loop, from an arrival Depth paths
  // into the chain, so that a chain of 2400 paths needs no deeper stack.
  void FollowArrivals(int32_t Depth);
  void FollowFrom(Arrival First, int32_t Depth);
  Arrival ArriveAtLocation(int32_t Depth);
  // The arrival after the location's own text.
  Arrival FinishArrival(int32_t Depth, int32_t L, const ParameterValues& Before);
  // Takes the automatic path or the selected answer's path, without the
  // arrival; NextDepth is the depth of the arrival that follows it.
  PathTaken TakePath(int32_t NextDepth);
  void FinishPath();
  // The click on "Далее": the suspended turn goes on.
  void ResumeTurn();
  void CheckLocationKind();
  // The critical text, then the closing answer; true when the text waits.
  bool ShowFail();
  bool ShowSuccess();
  bool ShowCriticalText(WaitingStep Then);
  void EndWithFailure();
  void EndWithSuccess();
  void FailMessage();
  void SuccessMessage();

  // --- Path availability and choice (PathChoice.cpp)
  // The location's answers on the screen, after the panel is rebuilt.
  void ShowAnswers();
  // The path to take at once, without an answer: the only one offered, when
  // it has no answer text; 0 for none. It draws as ShowAnswers does and
  // adds no answer, and it selects the first answer as ShowAnswers does.
  int32_t FindAutomaticPath();
  // Whether the game's phase lets the location offer paths at all.
  bool OffersPaths() const;
  // The candidates into the rules' buffer; their number.
  int32_t CollectCandidates();
  // The candidates collected and grouped, and each group's pick.
  void ChooseAnswers(ChosenAnswers& Chosen);
  // Groups the candidates from First on that share First's text; the pick
  // of the group by weight, nullptr for none.
  AnswerCandidate* PickFromGroup(int32_t First, int32_t Count);
  static void SortByShowOrder(ChosenAnswers& Chosen);
  // The condition and the gates of a path; the condition draws first.
  bool GatesOpen(const ParameterValues& Values, int32_t PathIndex);
  // Candidates at 1..Count (element 0 is left empty).
  AnswerCandidate ChooseByWeight(const std::vector<AnswerCandidate>& Candidates, int32_t Count);
  // The same over Candidates[1..Count]: the index picked, 0 for none.
  int32_t PickByWeight(const AnswerCandidate* const* Candidates, int32_t Count);
  bool HasPathsLeft(int32_t LocationIndex);
  bool HasNoPaths(int32_t LocationIndex);

  // --- Parameter changes and critical values (ParameterChanges.cpp)
  struct ChangeOwner {
    bool IsPath = false;
    int32_t Index = 0;
  };
  // The changes of Owner (a path or a location) to Values, and its changes
  // of what the panel shows; both as the quest had them when it loaded.
  void ApplyChanges(ParameterValues& Values, ChangeOwner Owner);
  void ApplyVisibilityChanges(ChangeOwner Owner);
  bool PathFails(int32_t PathIndex, const ParameterValues& Cur, const ParameterValues& Before);
  bool PathSucceeds(int32_t PathIndex, const ParameterValues& Cur, const ParameterValues& Before);
  bool LocationFails(int32_t LocationIndex, const ParameterValues& Cur,
                     const ParameterValues& Before);
  bool LocationSucceeds(int32_t LocationIndex, const ParameterValues& Cur,
                        const ParameterValues& Before);
  bool HasSavingPath(int32_t LocationIndex, const ParameterValues& Values);
  bool FindCriticalParameter(const ParameterDeltas& Deltas, const ParameterValues& Cur,
                             const ParameterValues& Before, bool FailCheck, int32_t SavingLocation);

  // --- Text substitution and the story box (TextDisplay.cpp)
  std::u16string SubstituteTags(const std::u16string& Text, bool Colour) const;
  std::u16string SubstituteValues(const std::u16string& Text, bool Colour);
  // The brace inserts and [pN] of a text whose tags are already substituted.
  std::u16string SubstituteValuesAfterTags(const std::u16string& Text, bool Colour);
  // The same three into Out, reusing its storage; Out is not Text.
  void SubstituteTagsInto(std::u16string_view Text, bool Colour, std::u16string& Out) const;
  void SubstituteValuesInto(std::u16string_view Text, bool Colour, std::u16string& Out);
  void SubstituteValuesAfterTagsInto(std::u16string_view Text, bool Colour, std::u16string& Out);
  // Text with everything substituted and coloured, for the story box: Text
  // itself when it has nothing to substitute, else a view of a buffer of
  // the rules that the next substitution reuses.
  std::u16string_view SubstitutedForDisplay(std::u16string_view Text);
  // Shows a text of the turn in the story box; when an earlier text of the
  // turn is still to be read, the turn is suspended instead (true), to go
  // on at Then once "Далее" is clicked.
  bool ShowText(std::u16string_view Text, WaitingStep Then, int32_t Depth = 0, int32_t Location = 0,
                const ParameterValues* Before = nullptr);
  void ComposeText(std::u16string_view Text);
  void RenderText();
  // Chooses the text of location LocationIndex into CurrentText: by its
  // formula, or in turn from NextText.
  void ChooseText(int32_t LocationIndex);
  void SetStoryText(const std::u16string& Text);

  // --- The parameter panel (ParameterPanel.cpp)
  void BuildParameterPanel();

  // --- Answers on the screen (Answers.cpp)
  void ClearAnswers();
  void AddAnswer(int32_t PathIndex, const std::u16string& Text, bool Enabled);
  void AddAnswerCaption(int32_t PathIndex, const std::string& Caption, bool Enabled);
  void UpdateHighlight();
  // The first answer selected and highlighted; none without answers.
  void SelectFirstAnswer();

  // --- The step history (StepHistory.cpp)
  void RecordStep();

  // --- Step back records (StepBack.cpp)
  GameScreen CaptureScreen() const;
  void RecordPassCount(int32_t PathIndex);
  void RecordLocationText(int32_t LocationIndex);
  void RecordHistoryRow(int32_t Row);
  int32_t FromIndexOf(int32_t PathIndex) const;

  // --- The story log (StoryLog.cpp)
  void AppendStoryLog(const StoryText& Entry);
  void LogChosenAnswer(const std::string& Caption);

  // --- Look-ups and draws (GameRules.cpp)
  // The index of a location number, as the quest's FindLocationIndex
  // answers it; a miss shows its message box.
  int32_t LocationIndexOf(int32_t Number);
  FormulaResult EvaluateFormula(const CompiledFormula& Prepared, const int32_t* Values);
  // A draw from a range (the start values), from the game's generator.
  Real DrawFrom(const Range& FromRange);
  const std::vector<int32_t>& PathsFrom(int32_t Number) const;
};
