#pragma once
// The player window TForm6: the state of a game and the rules of play
// (src/play), and the window half with its commands and the answer list
// (src/app). It talks only to the platform layer, so the same code runs on
// real widgets and on the headless controls of scripted play.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/Platform.h"
#include "play/GameSnapshot.h"
#include "quest/GameContent.h"
#include "quest/ParameterDeltaClass.h"
#include "quest/ValueListClass.h"

class TGame;

// Parameter values of a game (TParValues, play/GameSnapshot.h): element k is
// parameter k (1..48); element 0 is unused, so that the indices read as the
// rules count them.
using TParDeltas = std::array<TParameterDelta, 49>;

// One answer that ShowPathes considers.
struct AnswerCandidate {
  int32_t PathIndex = -1; // -1: no candidate
  int32_t ShowOrder = 0;
  bool Enabled = false;
  std::u16string Text;
};

class TForm6 {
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

  // Creates the window's controls on the platform, then runs FormCreate.
  // Seed replaces the clock as the seed of the shared generator (scripted
  // play); without it the generator is seeded from the clock.
  explicit TForm6(TPlatform& Platform, std::optional<uint64_t> Seed = std::nullopt);
  ~TForm6();
  TForm6(const TForm6&) = delete;
  TForm6& operator=(const TForm6&) = delete;

  // --- Game state and the pending action
  std::unique_ptr<TGame> Game;       // the working quest
  std::unique_ptr<TGame> LoadedGame; // the quest as loaded
  int32_t GameState = 0;
  int32_t CurLocation = 0; // Number of the current location
  int32_t CurPath = 0;     // index of the path last taken
  int32_t AutoPath = 0;
  TParValues ParValues{};
  int32_t Days = 0;
  void (TForm6::*PendingAction)() = nullptr;
  std::u16string CriticalText;
  int32_t CriticalPar = 0;

  // Remaining passes of path j (1..1200) out of the location with index i
  // (1..400).
  int32_t& PathPassCount(int32_t LocationIndex, int32_t PathIndex);
  int32_t PathPassCount(int32_t LocationIndex, int32_t PathIndex) const;

  void ProcessAction();
  void Proceed();

  // --- Path availability and choice
  int32_t ShowPathes(bool Probe);
  bool IsParametersGatesOk(const TParValues& Values, int32_t PathIndex);
  static bool IsParametersBitmaskOk(uint32_t Value, uint32_t Mask);
  static bool IsValueGatesOk(int32_t Value, const TValuesList& List);
  static bool IsModZeroeGatesOk(int32_t Value, const TValuesList& List);
  // Candidates at 1..Count (element 0 is left empty).
  AnswerCandidate GetPathByProbability(const std::vector<AnswerCandidate>& Candidates,
                                       int32_t Count);
  bool ArePathesStillFromHere(int32_t LocationIndex);
  bool NeverHadPathes(int32_t LocationIndex);

  // --- Parameter changes and critical values
  void ProcessParametersWithDelta(TParValues& Values, const TParDeltas& Deltas);
  void ProcessParVisualOpions(const TParDeltas& Deltas);
  bool IsGamePathParameterFail(int32_t PathIndex, const TParValues& Cur, const TParValues& Before);
  bool IsGamePathParameterSuccess(int32_t PathIndex, const TParValues& Cur,
                                  const TParValues& Before);
  bool IsGameLocationParameterFail(int32_t LocationIndex, const TParValues& Cur,
                                   const TParValues& Before);
  bool IsGameLocationParameterSuccess(int32_t LocationIndex, const TParValues& Cur,
                                      const TParValues& Before);
  bool WeHaveSavingPath(int32_t LocationIndex, const TParValues& Values);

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
  std::u16string FixStringParameters(const std::u16string& Text, bool Colour) const;
  std::u16string FixStringValueParameters(const std::u16string& Text, bool Colour);
  void SDTcall(const std::u16string& Text, bool Force);
  void MakeSDT(const std::u16string& Text);
  void ExecSDT();

  // --- Step history
  int32_t HistoryTop = -1;
  std::vector<TParValues> HistParValues;
  std::vector<std::array<bool, 49>> HistParVisible;
  std::vector<int32_t> HistLocation;
  std::vector<int32_t> HistLocIndex;
  std::vector<int32_t> HistPath;
  std::vector<int32_t> HistDays;
  int32_t LastLocIndex = 0;
  int32_t LastPathIndex = 0;
  void MakeDo();
  // The handler of the hidden MakeUndoButton: takes no step back.
  void MakeUndoButtonClick();

  // --- Step back (SpeedButton1 "<")
  // Before every answer that takes a path the game as it stands is kept, and
  // the turn records the old contents of everything it changes in the large
  // tables (pass counts, location texts, history rows). A step back puts all
  // of it back: the screen before the answer, with the automatic paths taken
  // after it undone too. Any number of steps, back to the start of the game;
  // the generator is not rewound. Load and start forget the steps.
  bool CanStepBack() const;
  size_t StepBackDepth() const { return StepBackStack.size(); }
  // Does nothing when no step back is possible. During a continue wait the
  // waiting turn is abandoned first (as load and start do), then the step
  // back to the screen before its answer runs.
  void StepBack();
  // SpeedButton1's click; enabled exactly when CanStepBack.
  void StepBackClick() { StepBack(); }

  // --- Parameter panel
  std::array<bool, 49> ParVisible{};
  void ProcessShowParameters();

  // --- Game start and turns
  bool FindStartLocation();
  void StartGame();
  void WeAreInTheLocation();
  void MakeGoPath();
  void ProcessLocation(int32_t Depth);
  void ProcessGoPath(int32_t Depth);
  void CheckLocationType();
  void ShowFail();
  void ShowSuccess();
  void FailMessage();
  void SuccessMessage();

  // --- Window, commands and answer list (src/app)
  std::string CfgFileName;
  std::array<TLabel*, MaxAnswers + 1> AnswerLabels{};  // 1..8
  std::array<int32_t, MaxCandidates + 1> AnswerPath{}; // 1..50
  int32_t AnswerCount = 0;
  int32_t SelectedAnswer = -1;
  int32_t HighlightedAnswer = 0;

  void FormCreate();
  void FormShow();
  void CancelButtonClick();
  void Button1Click();
  void ClearAnswers();
  void AddAnswer(int32_t PathIndex, const std::u16string& Text, bool Enabled);
  void ProcessCheckAnswer();
  void AnswerLabelClick(int32_t K);
  void AnswerLabelMouseMove(int32_t K);
  void Label1Click() { AnswerLabelClick(1); }
  void Label2Click() { AnswerLabelClick(2); }
  void Label3Click() { AnswerLabelClick(3); }
  void Label4Click() { AnswerLabelClick(4); }
  void Label5Click() { AnswerLabelClick(5); }
  void Label6Click() { AnswerLabelClick(6); }
  void Label7Click() { AnswerLabelClick(7); }
  void Label8Click() { AnswerLabelClick(8); }

  // Controls, created on the platform and owned by it.
  TPlatform& Platform;
  TShape* Shape5 = nullptr;
  TButton* CancelButton = nullptr;
  TButton* Button1 = nullptr;
  TButton* SpeedButton1 = nullptr;
  TButton* MakeUndoButton = nullptr;
  TShape* Shape1 = nullptr;
  TShape* Shape3 = nullptr;
  TShape* Shape2 = nullptr;
  TRichEdit* SDTRichEdit = nullptr;
  TLabel* ParLabel1 = nullptr;
  TPanel* AnswersGroupBox = nullptr;
  TShape* Shape4 = nullptr;
  TPanel* StatusPanel = nullptr;
  TLabel* Label9 = nullptr;
  std::unique_ptr<TOpenDialog> OpenDialog1;

  // --- Save, restore, autosave (SaveGame.cpp)
  // A save file holds the whole game (the state and screen above, the pass
  // counts, location texts, history, story log and the generator's state)
  // and a fingerprint of the quest file's bytes. It is written beside and
  // renamed into place, so a crash never leaves half a file.
  //
  // Fingerprint of the quest file loaded last (0: none loaded).
  uint64_t QuestFingerprint = 0;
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
  // random draws included. Steps back are forgotten. During a continue wait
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
  // In the autosave folder under System::UserDataFolder(); empty when the
  // system names no such folder.
  static std::string AutosavePath(uint64_t Fingerprint);
  bool HasAutosave() const;

  // --- Story log (StoryLog.cpp)
  // Every text the story box showed during the game, in order: result and
  // location texts, critical messages, the final texts; a text that leaves
  // the box as it was is not repeated. A step back removes the texts of the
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
  bool DeferWhileWaiting(void (TForm6::*Command)());
  bool DeferWhileWaiting(std::function<void()> Command);
  void FormClose();
  void LoadQuestFile(const std::string& FileName);

  // One arrival (ProcessLocation without following an automatic path):
  // true when the automatic path AutoPath is to be taken next.
  bool ArriveAtLocation(int32_t Depth);
  // ProcessGoPath without the arrival: true when a path was taken.
  bool TakePath();
  // Arrivals and automatic paths in a loop, so that a chain of 2400 paths
  // needs no deeper stack than one.
  void FollowArrivals(int32_t Depth);

  // The index of a location number: the same answer as the quest's
  // FindLocationIndex (and its message when there is none), without the scan.
  int32_t LocationIndexOf(int32_t Number);
  void BuildPlayIndex();
  const std::vector<int32_t>& PathsFrom(int32_t Number) const;

  // Critical check over the deltas of one location or path.
  bool FindCriticalParameter(const TParDeltas& Deltas, const TParValues& Cur,
                             const TParValues& Before, bool FailCheck, int32_t SavingLocation);
  void ShowCriticalText();

  std::vector<int32_t> PassCounts; // (MaxLocations + 1) x (MaxPaths + 1)
  TParValues PathBefore{};         // values just before the last path's changes
  // Play index, valid from StartGame on for the quest in Game.
  bool PlayIndexValid = false;
  std::unordered_map<int32_t, int32_t> LocationIndexByNumber;
  std::unordered_map<int32_t, std::vector<int32_t>> PathsByFromNumber;

  // The last panel built, reusable while it holds no formula.
  bool PanelCacheValid = false;
  TParValues PanelCacheValues{};
  std::array<bool, 49> PanelCacheVisible{};
  std::string PanelCacheCaption;

  bool InContinueWait = false;
  bool AbandonTurn = false;

  // Step back and whole-game state (StepBack.cpp).
  TGameScreen CaptureScreen() const;
  TSavedGame CaptureGame() const;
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
  TPendingKind PendingKind() const;
  void SetPendingKind(TPendingKind Kind);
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
  TStoryText StoryBox;
  bool StoryColoured = false;
  void SetStoryText(const std::u16string& Text);
  void ShowStory(const TStoryText& Story, bool Coloured);
  void AppendStoryLog(const TStoryText& Entry);
  void StoryLogChanged();
  std::vector<TStoryText> StoryLogEntries;

  // Answer labels as given, laid out as AddAnswer lays them out.
  void AddAnswerCaption(int32_t PathIndex, const std::string& Caption, bool Enabled);
  void DrawHighlight(int32_t Answer);

  // Autosave (SaveGame.cpp).
  void AutosaveAfterTurn();
  void AutosaveOnClose();
  void OfferAutosave();
  bool AutosaveFailureShown = false;
  TQuestMessageBox PreviousQuestMessageBox;
};
