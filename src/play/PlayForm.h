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
#include "quest/ParameterDeltaClass.h"
#include "quest/ValueListClass.h"

class TGame;

// Parameter values of a game: element k is parameter k (1..48); element 0
// is unused, so that the indices read as the rules count them.
using TParValues = std::array<int32_t, 49>;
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
  void MakeUndoButtonClick();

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
  std::function<void(const std::string&)> PreviousQuestMessageBox;
};
