#pragma once
// A player window on the headless controls, driven as a user would: load a
// quest built in C++, start it, click answers. After each action, continue
// waits are answered from a queue of scripted actions, or with "Далее" when
// the queue is empty and AutoContinue is on; without either the user has
// gone and the window closes.
#include <deque>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "TestSystem.h"

#include "app/Headless.h"
#include "app/PlayerWindow.h"
#include "play/Turn.h"
#include "quest/QuestBuilder.h"
#include "support/CodePage.h"

// A new path's gates admit only 0 and 1; quests with parameters beyond that
// open them first, then narrow the ones a test is about.
inline void OpenAllGates(QuestBuilder& Quest) {
  for (int32_t j = 1; j <= Quest.Game().PathCount; ++j) {
    for (int32_t i = 1; i <= PlayerWindow::ParameterCount; ++i) {
      Quest.Game().Paths[j]->Deltas[i].GateMin = std::numeric_limits<int32_t>::min();
      Quest.Game().Paths[j]->Deltas[i].GateMax = std::numeric_limits<int32_t>::max();
    }
  }
}

// The one place tests reach inside the window and the rules: the game to
// change directly, and single rules run on their own, with buffers of the
// test's own.
struct EngineTestAccess {
  static GameState& Game(PlayerWindow& Window) { return Window.State; }
  static const GameRules& Rules(const PlayerWindow& Window) { return Window.Session.Rules(); }
  static const FileOpenDialog& OpenDialog(const PlayerWindow& Window) { return *Window.OpenDialog; }

  class RuleRun {
  public:
    RuleRun(PlayerWindow& Window, RuleScratch& Buffers, GameEvents& Out)
        : Drawn(Window), Rules(Window.Session.Rules().Compiled(), Window.State, Buffers, Out) {}
    ~RuleRun() { Drawn.Render(); }
    RuleRun(const RuleRun&) = delete;
    RuleRun& operator=(const RuleRun&) = delete;

    void ClearAnswers() { Rules.ClearAnswers(); }
    void AddAnswer(int32_t PathIndex, const std::u16string& Text, bool Enabled) {
      Rules.AddAnswer(PathIndex, Text, Enabled);
    }
    void UpdateHighlight() { Rules.UpdateHighlight(); }
    void ComposeText(std::u16string_view Text) { Rules.ComposeText(Text); }
    void RenderText() { Rules.RenderText(); }
    bool ShowText(std::u16string_view Text, WaitingStep Then) { return Rules.ShowText(Text, Then); }
    void ChooseText(int32_t LocationIndex) { Rules.ChooseText(LocationIndex); }
    std::u16string SubstituteTags(const std::u16string& Text, bool Colour) const {
      return Rules.SubstituteTags(Text, Colour);
    }
    std::u16string SubstituteValues(const std::u16string& Text, bool Colour) {
      return Rules.SubstituteValues(Text, Colour);
    }
    void BuildParameterPanel() { Rules.BuildParameterPanel(); }
    void RecordStep() { Rules.RecordStep(); }
    AnswerCandidate ChooseByWeight(const std::vector<AnswerCandidate>& Candidates, int32_t Count) {
      return Rules.ChooseByWeight(Candidates, Count);
    }
    bool LocationFails(int32_t LocationIndex, const ParameterValues& Cur,
                       const ParameterValues& Before) {
      return Rules.LocationFails(LocationIndex, Cur, Before);
    }

  private:
    PlayerWindow& Drawn;
    Turn Rules;
  };
};

class PlayHarness {
public:
  explicit PlayHarness(uint64_t Seed = 1) {
    EnsureMessageTexts();
    Form = std::make_unique<PlayerWindow>(Platform, Seed);
    // Each test program keeps its own "path.cfg", away from the others.
    Form->SetPathConfigFile(TempPath("path.cfg"));
    std::filesystem::remove(Form->PathConfigFile());
    Form->OnContinueWait = [this] { WaitTexts.push_back(Text()); };
    // Whatever delivered the event (a click, a key, a menu command), the
    // user answers the waits it led into once it is done.
    Platform.OnIdle = [this] { Settle(); };
    Platform.Window().Show();
  }

  static std::string TempPath(const std::string& Name) {
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() /
        ("rozez-play-" + std::to_string(TestSystem::ProcessId()) + "-" + Name);
    TestSystem::RemoveAtExit(path);
    return path.string();
  }

  // Loads the quest through the load command.
  void Load(const QuestBuilder& Quest, const std::string& Name = "quest.qm") {
    LoadFile(Quest.Save(Name));
  }
  void LoadFile(const std::string& FileName) {
    Platform.OpenDialogAnswer = FileName;
    Platform.Click(Form->Controls().LoadButton);
  }
  // Presses the start button; the name box answers Name (or is cancelled).
  bool Start(std::optional<std::string> Name = std::nullopt) {
    Platform.InputAnswer = std::move(Name);
    return Platform.Click(Form->Controls().StartButton);
  }
  bool Click(int K) { return Platform.Click(Form->Controls().AnswerLabels[K]); }
  // Any other action, then the waits it led into.
  void Act(const std::function<void()>& Action) {
    Action();
    Settle();
  }
  // Answers the continue waits as the user would, until none is left.
  void Settle() {
    if (Settling) {
      return; // the clicks below are events too
    }
    Settling = true;
    SettleWaits();
    Settling = false;
  }
  void SettleWaits() {
    while (Form->WaitingForContinue() && !Platform.Window().Closed()) {
      if (!WaitActions.empty()) {
        std::function<void()> action = std::move(WaitActions.front());
        WaitActions.pop_front();
        action();
        continue;
      }
      if (!AutoContinue) {
        Platform.CloseByUser();
        return;
      }
      Platform.Click(Form->Controls().AnswerLabels[1]);
    }
  }
  // One rule run over the window's game, for tests of a single rule; the
  // window draws the game again once the rule has run.
  EngineTestAccess::RuleRun Rules() { return EngineTestAccess::RuleRun(*Form, Scratch, Events); }
  // The window's game to change directly, as a rule under test finds it.
  GameState& Game() { return EngineTestAccess::Game(*Form); }

  std::u16string Text() const { return Form->Controls().StoryBox->Text(); }
  std::string TextUtf8() const { return WideToAnsi(Text()); }
  std::vector<std::string> Answers() const {
    std::vector<std::string> answers;
    for (int k = 1; k <= PlayerWindow::MaxAnswers; ++k) {
      if (Form->Controls().AnswerLabels[k]->Visible()) {
        answers.push_back(Form->Controls().AnswerLabels[k]->Caption());
      }
    }
    return answers;
  }
  std::vector<std::pair<int, int>> Blue() const {
    return Platform.FindRichTextBox("StoryBox")->BlueRanges();
  }
  std::string PanelText() const { return Form->Controls().ParameterPanel->Caption(); }
  std::vector<std::string> MessageTexts() const {
    std::vector<std::string> texts;
    for (const HeadlessMessage& message : Platform.Messages) {
      texts.push_back(message.Text);
    }
    return texts;
  }

  HeadlessPlatform Platform;
  std::unique_ptr<PlayerWindow> Form;
  // What each continue wait showed when it began.
  std::vector<std::u16string> WaitTexts;
  // Actions for the continue waits, one each time the window is left
  // waiting; then "Далее" while AutoContinue holds, else the user has gone
  // (the window closes).
  std::deque<std::function<void()>> WaitActions;
  bool AutoContinue = true;
  // What the rules of Rules() reported, and the buffers they use.
  GameEvents Events;
  RuleScratch Scratch;
  bool Settling = false;
};
