#pragma once
// The player window PlayerWindow: the state of a game and the rules of play
// (src/play), and the window half with its commands and the answer list
// (src/app). It talks only to the platform layer, so the same code runs on
// real widgets and on the headless controls of scripted play.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/Platform.h"
#include "formula/SharedRandom.h"
#include "play/CompiledQuest.h"
#include "play/GameSnapshot.h"
#include "quest/ParameterDelta.h"
#include "quest/ValueList.h"

class Quest;
class Range;

// The file name of Name without its folder.
std::string FileBaseName(const std::string& Name);

// Parameter values of a game (TParValues, play/GameSnapshot.h): element k is
// parameter k (1..48); element 0 is unused, so that the indices read as the
// rules count them.
using TParDeltas = std::array<ParameterDelta, 49>;

// One answer that ShowPaths considers.
struct AnswerCandidate {
  int32_t PathIndex = -1; // -1: no candidate
  int32_t ShowOrder = 0;
  bool Enabled = false;
  std::u16string Text;
};

class PlayerWindow {
public:
  static constexpr int32_t ParameterCount = 48;
  static constexpr int32_t MaxLocations = 400;
  static constexpr int32_t MaxPaths = 1200;
  static constexpr int32_t MaxAnswers = 8;
  static constexpr int32_t MaxCandidates = 50;
  static constexpr int32_t AutoPathChainLimit = 2400;
  static constexpr int32_t UnlimitedPasses = 2000000000;
  static constexpr int32_t HistoryRows = 501; // rows 0..500; 0..498 are used
  static constexpr int32_t HistoryLastRow = 498;

  // GameState values.
  static constexpr int32_t StateEnded = 1;
  static constexpr int32_t StateWalking = 6;
  static constexpr int32_t StateJustStarted = 7;
  static constexpr int32_t StateCriticalFail = 8;

  // Creates the window's controls on the platform, then runs InitialiseWindow.
  // Seed replaces the clock as the seed of the shared generator (scripted
  // play); without it the generator is seeded from the clock.
  explicit PlayerWindow(PlatformLayer& Platform, std::optional<uint64_t> Seed = std::nullopt);
  ~PlayerWindow();
  PlayerWindow(const PlayerWindow&) = delete;
  PlayerWindow& operator=(const PlayerWindow&) = delete;

  // --- Game state and the pending action
  // The quest in play. A game changes only its Ranger (the player's name)
  // and QuestDescription (tags substituted); every game of simulate shares
  // one.
  std::shared_ptr<Quest> Game;
  // Those two texts as the quest file has them, for the next start.
  std::u16string LoadedRanger;
  std::u16string LoadedDescription;
  // Game prepared for play; built when a quest loads (or at the first start
  // of a quest put into Game otherwise) and shared by every game of it.
  std::shared_ptr<const CompiledQuest> Compiled;
  int32_t GameState = 0;
  int32_t CurLocation = 0; // Number of the current location
  int32_t CurPath = 0;     // index of the path last taken
  int32_t AutoPath = 0;
  TParValues ParValues{};
  int32_t Days = 0;
  // What the next click on an answer does.
  TPendingKind PendingAction = TPendingKind::None;
  std::u16string CriticalText;
  int32_t CriticalPar = 0;

  // Remaining passes of path PathIndex out of the location with index
  // LocationIndex: a path's passes are kept for its own location only (the
  // only one it can be taken from); any other location reads 0.
  int32_t PathPassCount(int32_t LocationIndex, int32_t PathIndex) const;

  // The game's generator: every draw of the rules comes from it, in the
  // order the scripted-play contract fixes.
  RandomGenerator Random;

  void ProcessAction();
  void Proceed();

  // --- Path availability and choice
  int32_t ShowPaths(bool Probe);
  // The condition and the gates of a path; the condition draws first.
  bool GatesOpen(const TParValues& Values, int32_t PathIndex);
  static bool BitMaskGateOpen(uint32_t Value, uint32_t Mask);
  static bool ValueGateOpen(int32_t Value, const ValueList& List);
  static bool DivisorGateOpen(int32_t Value, const ValueList& List);
  // Candidates at 1..Count (element 0 is left empty).
  AnswerCandidate ChooseByWeight(const std::vector<AnswerCandidate>& Candidates, int32_t Count);
  // The same over Candidates[1..Count]: the index picked, 0 for none.
  int32_t PickByWeight(const AnswerCandidate* const* Candidates, int32_t Count);
  bool HasPathsLeft(int32_t LocationIndex);
  bool HasNoPaths(int32_t LocationIndex);

  // --- Parameter changes and critical values
  // Whose changes are applied: their formulas are compiled per path and
  // per location.
  struct ChangeOwner {
    bool IsPath = false;
    int32_t Index = 0;
  };
  void ApplyChanges(TParValues& Values, const TParDeltas& Deltas, ChangeOwner Owner);
  void ApplyVisibilityChanges(const TParDeltas& Deltas);
  bool PathFails(int32_t PathIndex, const TParValues& Cur, const TParValues& Before);
  bool PathSucceeds(int32_t PathIndex, const TParValues& Cur, const TParValues& Before);
  bool LocationFails(int32_t LocationIndex, const TParValues& Cur, const TParValues& Before);
  bool LocationSucceeds(int32_t LocationIndex, const TParValues& Cur, const TParValues& Before);
  bool HasSavingPath(int32_t LocationIndex, const TParValues& Values);

  // --- Text substitution and the story box
  std::u16string SDTText;
  // (Start, Length); Start is 1-based in SDTText. Grows as needed.
  std::vector<std::pair<int32_t, int32_t>> ColorSpans;
  int32_t ColorSpanCount = 0;
  bool NeedContinue = false;
  bool Proceeded = false;

  static std::u16string StringReplaceVx(const std::u16string& Source, const std::u16string& Find,
                                        const std::u16string& Replacement);
  static bool StringStartsFrom(const std::u16string& Text, int32_t Index,
                               const std::u16string& Sub);
  std::u16string SubstituteTags(const std::u16string& Text, bool Colour) const;
  std::u16string SubstituteValues(const std::u16string& Text, bool Colour);
  // The brace inserts and [pN] of a text whose tags are already substituted.
  std::u16string SubstituteValuesAfterTags(const std::u16string& Text, bool Colour);
  // The same three into Out, reusing its storage; Out is not Text.
  // The text with blanks and control characters cut from both ends, as
  // TrimText cuts them, without a copy.
  static std::u16string_view TrimmedView(std::u16string_view Text);
  void SubstituteTagsInto(const std::u16string& Text, bool Colour, std::u16string& Out) const;
  void SubstituteValuesInto(const std::u16string& Text, bool Colour, std::u16string& Out);
  void SubstituteValuesAfterTagsInto(const std::u16string& Text, bool Colour, std::u16string& Out);
  void ShowText(std::u16string_view Text);
  void ComposeText(std::u16string_view Text);
  void RenderText();

  // --- Step history
  int32_t HistoryTop = -1;
  // Rows 0..500 of the step history; rows above the ones this game wrote
  // keep what an earlier game left there.
  std::vector<THistoryRow> History;
  // Paths taken since the start, automatic ones included (not undone by a
  // step back).
  int32_t PathsTaken = 0;
  // Whether the history holds a step past row 0; save files keep it.
  bool HistoryHasSteps = false;
  int32_t LastLocIndex = 0;
  int32_t LastPathIndex = 0;
  // Writes the step just taken into the next history row.
  void RecordStep();

  // --- Step back (BackButton "<")
  // Before every answer that takes a path the game as it stands is kept, and
  // the turn records the old contents of everything it changes in the large
  // tables (pass counts, location texts, history rows). A step back puts all
  // of it back: the screen before the answer, with the automatic paths taken
  // after it undone too. Any number of steps, back to the start of the game;
  // the generator is not rewound. Load and start forget the steps.
  bool CanStepBack() const;
  // Whether the game keeps what only a player looks at: the steps to go
  // back to and the story log. Simulate, which never reads them, turns this
  // off and saves a copy of the screen per answer and of every text shown.
  bool KeepPlayerRecords = true;
  size_t StepBackDepth() const { return StepBackStack.size(); }
  // Does nothing when no step back is possible. During a continue wait the
  // waiting turn is abandoned first (as load and start do), then the step
  // back to the screen before its answer runs.
  void StepBack();
  // BackButton's click; enabled exactly when CanStepBack.
  void StepBackClick() { StepBack(); }

  // --- Parameter panel
  std::array<bool, 49> ParVisible{};

  // --- Location texts: location slot i at i - 1. NextText is the slot its
  // texts are shown from in turn; CurrentText the text chosen last.
  std::vector<int32_t> NextText;
  std::vector<std::u16string> CurrentText;
  // Chooses the text of location LocationIndex into CurrentText: by its
  // formula, or in turn from NextText.
  void ChooseText(int32_t LocationIndex);
  void BuildParameterPanel();

  // --- Game start and turns
  bool FindStartLocation();
  void StartGame();
  void EnterLocation();
  void TakeAnswer();
  void CheckLocationKind();
  void ShowFail();
  void ShowSuccess();
  void FailMessage();
  void SuccessMessage();

  // --- Window, commands and answer list (src/app)
  std::string CfgFileName;
  std::array<Label*, MaxAnswers + 1> AnswerLabels{};   // 1..8
  std::array<int32_t, MaxCandidates + 1> AnswerPath{}; // 1..50
  int32_t AnswerCount = 0;
  int32_t SelectedAnswer = -1;
  int32_t HighlightedAnswer = 0;

  void InitialiseWindow();
  void WindowShown();
  void LoadButtonClick();
  void StartButtonClick();
  void ClearAnswers();
  void AddAnswer(int32_t PathIndex, const std::u16string& Text, bool Enabled);
  void UpdateHighlight();
  void AnswerLabelClick(int32_t K);
  void AnswerLabelMouseMove(int32_t K);

  // Controls, created on the platform and owned by it.
  PlatformLayer& Platform;
  Shape* ToolbarBand = nullptr;
  Button* LoadButton = nullptr;
  Button* StartButton = nullptr;
  Button* BackButton = nullptr;
  Shape* CoveredSquare = nullptr;
  Shape* StoryShadow = nullptr;
  Shape* StoryFrame = nullptr;
  RichTextBox* StoryBox = nullptr;
  Label* ParameterPanel = nullptr;
  Panel* AnswerBox = nullptr;
  Shape* AnswerBackground = nullptr;
  Panel* StatusPanel = nullptr;
  Label* StatusLabel = nullptr;
  std::unique_ptr<FileOpenDialog> OpenDialog;

  // --- Save, restore, autosave (SaveGame.cpp)
  // A save file holds the whole game (the state and screen above, the pass
  // counts, location texts, history, story log and the generator's state)
  // and a fingerprint of the quest file's bytes. It is written beside and
  // renamed into place, so a crash never leaves half a file.
  //
  // Fingerprint of the quest file loaded last (0: none loaded).
  uint64_t QuestFingerprint = 0;
  // Its file name without the folder; save files keep it to name the quest.
  std::string QuestFileName;
  // True from a start or a restore until the next load: Game holds a game
  // of the loaded quest.
  bool GameActive() const { return GameOfLoadedQuest; }
  // True while the game has answers to click (a save is worth continuing).
  bool GameInProgress() const;
  // Raises Exception with the reason (no game, cannot write) and leaves the
  // game as it is. During a continue wait the game is saved as it stood
  // before the waiting turn's answer.
  void SaveGame(const std::string& FileName);
  // Checks the whole file first (format, version, checksum, the quest's
  // fingerprint: "wrong quest", every count and index against the quest)
  // and raises Exception without touching anything when it fails; then the
  // game becomes the saved one and plays on exactly as it would have,
  // random draws included, and steps back as the saved game would have
  // (a file written without them restores without). During a continue wait
  // the turn is abandoned first; the restore then runs (errors are shown).
  void RestoreGame(const std::string& FileName);
  // The same, as window commands: errors are shown in a message box; true
  // when it worked (a restore deferred by a wait counts as done).
  bool SaveGameCommand(const std::string& FileName);
  bool RestoreGameCommand(const std::string& FileName);

  // Autosave: when on, the game is saved after every completed turn (an
  // answer, a start, a step back) and when the window closes, to
  // AutosavePath (QuestFingerprint); a finished game removes its file.
  // Loading a quest with an autosave asks (Platform.AskYesNo) whether to
  // continue it; "no" leaves the quest loaded for a fresh start. Off by
  // default, so that scripted play and tests write nothing.
  bool AutosaveEnabled = false;
  // When on, the start button first asks whether to give up a game in
  // progress ("Нет" is the default). Off by default: scripted play asks
  // nothing.
  bool ConfirmRestart = false;
  // In the autosave folder under System::UserDataFolder(); empty when the
  // system names no such folder.
  static std::string AutosavePath(uint64_t Fingerprint);
  bool HasAutosave() const;

  // --- Story log (StoryLog.cpp)
  // Every text the story box showed during the game, in order: result and
  // location texts, critical messages, the final texts; a text that leaves
  // the box as it was is not repeated. Between them, each answer the player
  // chose, as "> " and its text, marked Answer. A step back removes the texts of the
  // steps it undoes; start and load begin a new log.
  const std::vector<TStoryText>& StoryLog() const { return StoryLogEntries; }
  // The log as plain text: the texts in order, a blank line between them,
  // "\n" line breaks.
  std::string StoryLogText() const;
  // Written as UTF-8, beside and renamed; raises EInOutError naming the
  // file when it cannot be written.
  void SaveStoryLog(const std::string& FileName) const;
  // Called whenever the log changes (a live log view redraws then).
  std::function<void()> OnStoryLogChanged;

  // Called each time a continue wait begins, before it waits (scripted play
  // records the screen then).
  std::function<void()> OnContinueWait;
  // True while a turn waits for the continue answer.
  bool WaitingForContinue() const { return InContinueWait; }

private:
  void CreateControls();
  // A command that arrives while a turn waits for "Далее" abandons that
  // turn and runs after it has unwound; true when it was deferred so.
  bool DeferWhileWaiting(void (PlayerWindow::*Command)());
  bool DeferWhileWaiting(std::function<void()> Command);
  void WindowClosing();
  void LoadQuestFile(const std::string& FileName);
  // The load command in two halves: the open dialog (false when cancelled),
  // then the load of the file chosen and what the window shows after it.
  bool ChooseQuestFile();
  void LoadChosenQuest(const std::string& FileName);
  // The start command once it is confirmed.
  void StartNewGame();

  // One arrival, Depth automatic paths into a chain: whether the game stays
  // here (answers shown, or the game over) or takes AutoPath next.
  enum class Arrival { Stays, TakesAutomaticPath };
  Arrival ArriveAtLocation(int32_t Depth);
  // Takes the automatic path or the selected answer's path, without the
  // arrival: false when there was none to take.
  bool TakePath();
  // Arrivals and automatic paths in a loop, so that a chain of 2400 paths
  // needs no deeper stack than one.
  void FollowArrivals();

  // The index of a location number, as the quest's FindLocationIndex
  // answers it, without the scan; a miss shows its message box.
  int32_t LocationIndexOf(int32_t Number);
  void CompileQuest();
  // Evaluates a compiled formula drawing from the game's generator.
  FormulaResult EvaluateFormula(const CompiledFormula& Prepared, const int32_t* Values);
  // A draw from a range (the start values), from the game's generator.
  long double DrawFrom(const Range& FromRange);
  const std::vector<int32_t>& PathsFrom(int32_t Number) const;

  // Critical check over the deltas of one location or path.
  bool FindCriticalParameter(const TParDeltas& Deltas, const TParValues& Cur,
                             const TParValues& Before, bool FailCheck, int32_t SavingLocation);
  void ShowCriticalText();

  std::vector<int32_t> Passes; // remaining passes of path j at j - 1
  TParValues PathBefore{};     // values just before the last path's changes

  // The last panel built, reusable while it holds no formula.
  bool PanelCacheValid = false;
  TParValues PanelCacheValues{};
  std::array<bool, 49> PanelCacheVisible{};
  std::string PanelCacheCaption;
  // The last line built for each parameter (parameter i at i - 1).
  struct PanelLine {
    bool Valid = false;
    bool Plain = false;
    int32_t Value = 0;
    std::u16string Text; // with its line break
    std::string Utf8;
  };
  std::vector<PanelLine> PanelLines;

  bool InContinueWait = false;
  bool AbandonTurn = false;

  // Buffers the rules of one click reuse, so that a click in the steady
  // state builds no strings anew: the candidates of ShowPaths, the
  // intermediate texts of the substitution and the text being shown.
  std::vector<AnswerCandidate> CandidateBuffer;
  std::u16string TagScratch;
  std::u16string BraceScratch;
  std::string ItemScratch;
  std::u16string ShownScratch;
  std::u16string ResultScratch;
  std::string CaptionScratch;
  std::u16string ComposeScratch;
  std::u16string WaitingText;

  // Step back and whole-game state (StepBack.cpp).
  TGameScreen CaptureScreen() const;
  TSavedGame CaptureGame() const;
  // The same with the steps back, as a save file keeps them.
  TSavedGame CaptureGameWithSteps() const;
  void RevertStep(TSavedGame& Saved, const TStepBackRecord& Record) const;
  void ApplyGame(const TSavedGame& Saved, bool WithStoryLog);
  void UpdateStepBackButton();
  void ForgetSteps();
  // Undo logging of the turn in progress (no-ops when no record is open).
  void RecordPassCount(int32_t PathIndex);
  void RecordLocationText(int32_t LocationIndex);
  void RecordHistoryRow(int32_t Row);
  THistoryRow HistoryRow(int32_t Row) const;
  int32_t FromIndexOf(int32_t PathIndex) const;
  std::vector<TStepBackRecord> StepBackStack;
  TStepBackRecord* OpenRecord = nullptr; // the answer's record while its turn runs
  bool OpenRecordThisTurn = false;
  std::vector<bool> TextRecorded;    // per location, for the open record
  std::vector<bool> HistoryRecorded; // per row, for the open record
  std::unique_ptr<TGameScreen> ScreenBeforeAnswer;
  int32_t HistoryRowsUsed = -1;
  bool GameOfLoadedQuest = false;
  bool GameOver = false;

  // The story box as the engine last filled it.
  TStoryText ShownStory;
  bool StoryColoured = false;
  void SetStoryText(const std::u16string& Text);
  void ShowStory(const TStoryText& Story, bool Coloured);
  void AppendStoryLog(const TStoryText& Entry);
  void LogChosenAnswer(const std::string& Caption);
  void StoryLogChanged();
  std::vector<TStoryText> StoryLogEntries;

  // Answer labels as given, laid out as AddAnswer lays them out.
  void AddAnswerCaption(int32_t PathIndex, const std::string& Caption, bool Enabled);
  void DrawHighlight(int32_t Answer);

  // Autosave (SaveGame.cpp).
  void AutosaveAfterTurn();
  void ShowRestoreFailure(const std::string& FileName, const std::string& Plain,
                          const std::string& Detail);
  void AutosaveOnClose();
  void OfferAutosave();
  bool AutosaveFailureShown = false;
  // From a start to its first answer: the autosave still holds the game
  // before the start, which a close must not overwrite.
  bool AwaitingFirstAnswer = false;
  // An unwritable "path.cfg" is reported once, not on every load.
  bool PathConfigFailureShown = false;
};
