#pragma once
// The player window: it shows the game's screen on the platform layer's
// controls and turns clicks and keys into commands of the engine
// (play/GameRules.h). It holds the quest loaded last, the game in play and
// what only a window has: the open dialog, "path.cfg", save files and the
// autosave. Its users (the backends, scripted play, tests) read the game
// through Game() and the controls through Controls(), and act through the
// commands below; the game itself changes only through the engine.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/Platform.h"
#include "play/CompiledQuest.h"
#include "play/GameRules.h"
#include "play/GameState.h"
#include "session/PlaySession.h"

class Quest;

// The file name of Name without its folder.
std::string FileBaseName(const std::string& Name);

// The window's controls, created on the platform and owned by it. The
// backends describe and place them, scripted play reads and clicks them.
struct WindowControls {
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
  std::array<Label*, GameRules::MaxAnswers + 1> AnswerLabels{}; // 1..8
  Panel* StatusPanel = nullptr;
  Label* StatusLabel = nullptr;
};

class PlayerWindow {
public:
  static constexpr int32_t ParameterCount = GameRules::ParameterCount;
  static constexpr int32_t MaxAnswers = GameRules::MaxAnswers;
  static constexpr int32_t MaxCandidates = GameRules::MaxCandidates;
  static constexpr int32_t AutoPathChainLimit = GameRules::AutoPathChainLimit;
  static constexpr int32_t UnlimitedPasses = GameRules::UnlimitedPasses;
  static constexpr int32_t HistoryRows = GameState::HistoryRows;
  static constexpr int32_t HistoryLastRow = GameRules::HistoryLastRow;

  // Creates the window's controls on the platform, then runs InitialiseWindow.
  // Seed replaces the clock as the seed of the game's generator (scripted
  // play); without it the generator is seeded from the clock.
  explicit PlayerWindow(PlatformLayer& Platform, std::optional<uint64_t> Seed = std::nullopt);
  ~PlayerWindow();
  PlayerWindow(const PlayerWindow&) = delete;
  PlayerWindow& operator=(const PlayerWindow&) = delete;

  // The game in play, its screen included: read only.
  const GameState& Game() const { return State; }
  // The quest loaded last (empty before the first load).
  const Quest& LoadedQuest() const { return Session.LoadedQuest(); }
  // The controls: a user (or a script acting as one) loads, starts, answers
  // and steps back by clicking them, and reads the screen off them.
  const WindowControls& Controls() const { return Parts; }
  TopLevelWindow& Window() const { return Platform.Window(); }

  // --- Commands besides the clicks
  // Moves the highlight to answer K, as the keyboard does; an answer that
  // cannot be taken keeps the highlight where it is.
  void SelectAnswer(int32_t K);
  // Answer K is on the screen and enabled.
  bool CanTakeAnswer(int32_t K) const;
  // Called when the highlight has moved (the window keeps it in view).
  std::function<void()> OnHighlightChanged;
  // BackButton's click; enabled exactly when CanStepBack. During a continue
  // wait the waiting turn is dropped first, then the step back runs.
  void StepBack();
  bool CanStepBack() const { return State.CanStepBack(); }
  size_t StepBackDepth() const { return State.StepBackStack.size(); }
  // True while a turn waits for the continue answer.
  bool WaitingForContinue() const { return State.WaitingForContinue(); }

  // Called each time a continue wait begins, once its screen is drawn.
  std::function<void()> OnContinueWait;
  // For drivers that play without reading (benchmarks, corpus seeds): from
  // now on every continue wait is answered with "Далее" as soon as the
  // event that led into it is done.
  void ContinueEveryWait();

  // The reading view: the story box keeps the earlier texts of the game,
  // with the answers chosen between them as the story log has them
  // ("> Заглянуть в лавку"), and scrolls to the new text. Off by default:
  // the box shows the current text only, as designed.
  void SetReadingView(bool On);
  bool ReadingView() const { return Reading; }

  // The file the folder of the quest loaded last is kept in ("path.cfg" in
  // the working folder unless set).
  const std::string& PathConfigFile() const { return CfgFileName; }
  void SetPathConfigFile(std::string FileName) { CfgFileName = std::move(FileName); }

  // --- Save, restore, autosave (SaveGame.cpp)
  // A save file holds the whole game (the state and screen above, the pass
  // counts, location texts, history, story log and the generator's state)
  // and a fingerprint of the quest file's bytes. It is written beside and
  // renamed into place, so a crash never leaves half a file.
  //
  // Fingerprint of the quest file loaded last (0: none loaded).
  uint64_t QuestFingerprint() const { return Session.QuestFingerprint(); }
  // Its file name without the folder; save files keep it to name the quest.
  const std::string& QuestFileName() const { return Session.QuestFileName(); }
  // True from a start or a restore until the next load: State holds a game
  // of the loaded quest.
  bool GameActive() const { return State.Active; }
  // True while the game has answers to click (a save is worth continuing).
  bool GameInProgress() const { return State.InProgress(); }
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
  // a file that passes every check drops the waiting turn; one that fails
  // leaves the wait as it was.
  void RestoreGame(const std::string& FileName);
  // The same, as window commands: errors are shown in a message box; true
  // when it worked.
  bool SaveGameCommand(const std::string& FileName);
  bool RestoreGameCommand(const std::string& FileName);

  // Autosave: when on, the game is saved after every completed turn (an
  // answer, a start, a step back) and when the window closes, to
  // AutosavePath (QuestFingerprint); a finished game removes its file.
  // Loading a quest with an autosave asks (Platform.AskYesNo) whether to
  // continue it; "no" leaves the quest loaded for a fresh start. Off by
  // default, so that scripted play and tests write nothing.
  void SetAutosave(bool On) { AutosaveEnabled = On; }
  // The draws of every game from now on come from Hook (scripted play).
  void HookDraws(DrawHook* Hook);
  // When on, the start button first asks whether to give up a game in
  // progress ("Нет" is the default). Off by default: scripted play asks
  // nothing.
  void SetConfirmRestart(bool On) { ConfirmRestart = On; }
  // In the autosave folder under System::UserDataFolder(); empty when the
  // system names no such folder.
  static std::string AutosavePath(uint64_t Fingerprint);
  bool HasAutosave() const;

  // --- Story log (StoryLogFile.cpp)
  // Every text the story box showed during the game, in order: result and
  // location texts, critical messages, the final texts; a text that leaves
  // the box as it was is not repeated. Between them, each answer the player
  // chose, as "> " and its text, marked Answer. A step back removes the texts of the
  // steps it undoes; start and load begin a new log.
  const std::vector<StoryText>& StoryLog() const { return State.StoryLog; }
  // The log as plain text: the texts in order, a blank line between them,
  // "\n" line breaks.
  std::string StoryLogText() const;
  // Written as UTF-8, beside and renamed; raises EInOutError naming the
  // file when it cannot be written.
  void SaveStoryLog(const std::string& FileName) const;
  // Called whenever the log changes (a live log view redraws then).
  std::function<void()> OnStoryLogChanged;

private:
  // Tests of single rules change the game and run rules directly.
  friend struct EngineTestAccess;

  PlatformLayer& Platform;
  WindowControls Parts;
  std::unique_ptr<FileOpenDialog> OpenDialog;
  std::string CfgFileName;
  // The quest loaded last, the engine over it and the game in play, its
  // screen included (State is the session's).
  PlaySession Session;
  GameState& State;
  bool AutosaveEnabled = false;
  bool ConfirmRestart = false;

  void CreateControls();
  void InitialiseWindow();
  void WindowShown();
  // What the controls' clicks and pointer moves do.
  void LoadButtonClick();
  void StartButtonClick();
  void AnswerLabelClick(int32_t K);
  void AnswerLabelMouseMove(int32_t K);
  // Draws the game's screen on the controls.
  void Render();
  void WindowClosing();
  // The load command in two halves: the open dialog (false when cancelled),
  // then the load of the file chosen and what the window shows after it.
  bool ChooseQuestFile();
  void LoadChosenQuest(const std::string& FileName);
  // The start command once it is confirmed.
  void StartNewGame();
  // Shows what a command of the engine reported, then its screen.
  void Show(GameEvents& Events);
  // Kept from click to click, so that a click allocates nothing for it.
  GameEvents Events;
  void SetStoryText(const std::u16string& Text);

  // What the controls show, so that only what changed is drawn again.
  uint64_t DrawnStoryVersion = 0;
  std::array<ShownAnswer, MaxAnswers + 1> DrawnAnswers{}; // 1..DrawnAnswerCount
  int32_t DrawnAnswerCount = 0;
  bool AnswersDrawn = false;
  int32_t DrawnHighlight = 0;
  size_t DrawnStoryLogSize = 0;
  void DrawStory(const StoryText& Story, bool Coloured);
  void DrawReadingStory(bool Afresh);
  bool Reading = false;
  bool ViewSwitched = false;
  size_t ReadingLogSize = 0; // the log as the reading view drew it last
  void DrawAnswers();
  void AddAnswerLabel(int32_t Count, const ShownAnswer& Answer);
  void DrawHighlight(int32_t Answer);
  void StoryLogChanged();

  // Autosave (SaveGame.cpp).
  void Autosave(AutosaveStep Step);
  void ShowRestoreFailure(const std::string& FileName, const std::string& Plain,
                          const std::string& Detail);
  void AutosaveOnClose();
  void OfferAutosave();
  bool AutosaveFailureShown = false;
  // An unwritable "path.cfg" is reported once, not on every load.
  bool PathConfigFailureShown = false;
};
