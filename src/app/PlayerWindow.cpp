// The player window: its controls, and the commands of its buttons and
// answers (load, start, answer, step back).
#include <chrono>
#include <filesystem>
#include <system_error>

#include "app/PathConfig.h"
#include "app/PlayerWindow.h"
#include "play/SaveFile.h"
#include "quest/Quest.h"
#include "support/CodePage.h"
#include "support/Exception.h"
#include "support/FileSystem.h"
#include "support/system/System.h"

namespace {

const char* const WindowTitle = "Rozez Adored";
const char* const RestartQuestion = "Начать заново? Текущая игра будет потеряна.";
// Folders in file names; the remembered folder ends with it.
constexpr char PathDelimiter = '/';

constexpr int AnswerLabelTops[] = {10, 34, 58, 81, 105, 129, 153, 177};

// The seed of a game not played from a script: the clock's milliseconds.
uint64_t ClockSeed() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

} // namespace

std::string FileBaseName(const std::string& Name) {
  const size_t delimiter = Name.find_last_of(PathDelimiter);
  return delimiter == std::string::npos ? Name : Name.substr(delimiter + 1);
}

void PlayerWindow::CreateControls() {
  TopLevelWindow& window = Platform.Window();
  window.SetCaption(WindowTitle);
  window.SetClientSize(725, 540);
  window.SetShowHint(true);
  window.OnShow = [this] { WindowShown(); };
  window.OnClose = [this] { WindowClosing(); };

  Parts.ToolbarBand = Platform.CreateShape(nullptr, "ToolbarBand");
  Parts.ToolbarBand->SetBounds({5, 0, 717, 64});
  Parts.ToolbarBand->SetBrushColor(SilverColor);
  Parts.ToolbarBand->SetPenColor(SilverColor);

  Parts.LoadButton = Platform.CreateButton(nullptr, "LoadButton");
  Parts.LoadButton->SetBounds({11, 5, 75, 33});
  Parts.LoadButton->SetHint("Загрузить квест");
  Parts.LoadButton->SetPicture(ButtonPicture::LoadQuest);
  Parts.LoadButton->OnClick = [this] { LoadButtonClick(); };

  Parts.StartButton = Platform.CreateButton(nullptr, "StartButton");
  Parts.StartButton->SetBounds({108, 5, 77, 33});
  Parts.StartButton->SetHint("Начать игру");
  Parts.StartButton->SetPicture(ButtonPicture::StartGame);
  Parts.StartButton->SetVisible(false);
  Parts.StartButton->OnClick = [this] { StartButtonClick(); };

  Parts.BackButton = Platform.CreateButton(nullptr, "BackButton");
  Parts.BackButton->SetBounds({490, 2, 61, 22});
  Parts.BackButton->SetCaption("<");
  Parts.BackButton->SetHint("Вернуться назад");
  Parts.BackButton->SetFlat(true);
  Parts.BackButton->SetVisible(false);
  // The "<" button takes a step back.
  Parts.BackButton->OnClick = [this] { StepBack(); };

  Parts.CoveredSquare = Platform.CreateShape(nullptr, "CoveredSquare");
  Parts.CoveredSquare->SetBounds({192, 120, 65, 65});
  Parts.CoveredSquare->SetBrushColor(WhiteColor);
  Parts.StoryShadow = Platform.CreateShape(nullptr, "StoryShadow");
  Parts.StoryShadow->SetBounds({11, 72, 515, 231});
  Parts.StoryShadow->SetBrushColor(BlackColor);
  Parts.StoryFrame = Platform.CreateShape(nullptr, "StoryFrame");
  Parts.StoryFrame->SetBounds({5, 67, 520, 235});
  Parts.StoryFrame->SetBrushColor(WhiteColor);

  Parts.StoryBox = Platform.CreateRichTextBox(nullptr, "StoryBox");
  Parts.StoryBox->SetBounds({10, 71, 512, 227});

  Parts.ParameterPanel = Platform.CreateLabel(nullptr, "ParameterPanel");
  Parts.ParameterPanel->SetBounds({530, 69, 189, 231});
  Parts.ParameterPanel->SetAlignment(Alignment::Center);
  Parts.ParameterPanel->SetWordWrap(true);
  Parts.ParameterPanel->SetAutoSize(false);
  // A parameter whose line wraps stays apart from the next one.
  Parts.ParameterPanel->SetLineGap(4);

  Parts.AnswerBox = Platform.CreateGroupBox(nullptr, "AnswerBox");
  Parts.AnswerBox->SetBounds({5, 311, 716, 224});
  Parts.AnswerBox->SetFont({"MS Sans Serif", 12, BlackColor, false, false});
  Parts.AnswerBackground = Platform.CreateShape(Parts.AnswerBox, "AnswerBackground");
  Parts.AnswerBackground->SetBounds({0, 0, 716, 224});
  Parts.AnswerBackground->SetBrushColor(WhiteColor);
  Parts.AnswerBackground->SetPenColor(WhiteColor);
  for (int32_t k = 1; k <= MaxAnswers; ++k) {
    Label* label = Platform.CreateLabel(Parts.AnswerBox, "AnswerLabel" + std::to_string(k));
    label->SetBounds({10, AnswerLabelTops[k - 1], 701, 13});
    label->SetHandCursor(true);
    label->SetTransparent(true);
    label->SetWordWrap(true);
    label->SetAutoSize(false);
    label->SetVisible(false);
    label->OnClick = [this, k] { AnswerLabelClick(k); };
    label->OnMouseMove = [this, k](int, int) { AnswerLabelMouseMove(k); };
    Parts.AnswerLabels[k] = label;
  }

  Parts.StatusPanel = Platform.CreatePanel(nullptr, "StatusPanel");
  Parts.StatusPanel->SetBounds({188, 273, 333, 85});
  Parts.StatusPanel->SetVisible(false);
  Parts.StatusLabel = Platform.CreateLabel(Parts.StatusPanel, "StatusLabel");
  Parts.StatusLabel->SetBounds({40, 32, 0, 13});
  Parts.StatusLabel->SetWordWrap(false);
  Parts.StatusLabel->SetAutoSize(true);
  Parts.StatusLabel->SetCaption("Пожалуйста, подождите. Идет подготовка данных.");
}

PlayerWindow::PlayerWindow(PlatformLayer& Backend, std::optional<uint64_t> Seed)
    : Platform(Backend), Session(ClockSeed()), State(Session.MutableGame()) {
  CreateControls();
  InitialiseWindow();
  if (Seed) {
    Session.Rules().SeedGame(State, *Seed);
  }
}

PlayerWindow::~PlayerWindow() = default;

void PlayerWindow::InitialiseWindow() {
  std::error_code error;
  const std::filesystem::path here = std::filesystem::current_path(error);
  CfgFileName =
      error ? std::string(".") + PathDelimiter + "path.cfg" : System::Utf8Of(here / "path.cfg");
  // Parts.AnswerLabels were filled as the labels were created.
  OpenDialog = Platform.CreateFileOpenDialog();
  OpenDialog->Filter = "Quest Map|*.qm";
  OpenDialog->DefaultExtension = "*.qm";
}

void PlayerWindow::WindowShown() {
  SetStoryText(PlaySession::LoadQuestFirst);
  Session.Rules().ClearScreen(State);
  Render();
}

void PlayerWindow::WindowClosing() {
  AutosaveOnClose();
  Session.Rules().DropWaitingTurn(State);
}

void PlayerWindow::Show(GameEvents& Events) {
  bool close = false;
  bool waits = false;
  for (const GameEvent& event : Events) {
    switch (event.What) {
    case GameEvent::Kind::Message:
      Platform.ShowMessage(event.Text);
      break;
    case GameEvent::Kind::ContinueWait:
      waits = true;
      break;
    case GameEvent::Kind::GameOver:
      break; // the screen says so; the autosave goes with the turn's end
    case GameEvent::Kind::CloseWindow:
      close = true;
      break;
    }
  }
  Events.clear();
  Render();
  if (State.StoryLog.size() != DrawnStoryLogSize) {
    StoryLogChanged();
  }
  if (close) {
    Platform.Window().Close();
    return;
  }
  if (waits && State.WaitingForContinue() && OnContinueWait) {
    OnContinueWait();
  }
}

void PlayerWindow::AnswerLabelClick(int32_t K) {
  Session.ClickAnswer(K, Events);
  Show(Events);
  Autosave(Session.FinishAnswer(Platform.Window().Closed()));
}

void PlayerWindow::ContinueEveryWait() {
  Platform.OnIdle = [this, answering = false]() mutable {
    if (answering) {
      return; // the clicks below are events too
    }
    answering = true;
    while (WaitingForContinue() && !Platform.Window().Closed()) {
      Platform.Deliver([this] { AnswerLabelClick(1); });
    }
    answering = false;
  };
}

void PlayerWindow::AnswerLabelMouseMove(int32_t K) {
  SelectAnswer(K);
}

void PlayerWindow::SelectAnswer(int32_t K) {
  if (!CanTakeAnswer(K)) {
    return;
  }
  Session.Rules().PointAtAnswer(State, K);
  Render();
}

void PlayerWindow::StepBack() {
  if (!CanStepBack()) {
    return;
  }
  Session.StepBack();
  Render();
  StoryLogChanged();
  Autosave(Session.AfterTurn());
}

void PlayerWindow::LoadButtonClick() {
  // The dialog comes first: cancelling it leaves everything as it was, a
  // turn waiting for "Далее" included.
  if (!ChooseQuestFile()) {
    return;
  }
  LoadChosenQuest(OpenDialog->FileName);
}

bool PlayerWindow::ChooseQuestFile() {
  std::error_code error;
  if (std::filesystem::exists(System::PathOf(CfgFileName), error)) {
    // A broken "path.cfg" only costs the remembered folder: the dialog then
    // opens in its default folder, and the next load rewrites the file.
    try {
      OpenDialog->InitialFolder = WideToAnsi(TrimText(ReadPathConfig(CfgFileName)));
    } catch (const Exception& failure) {
      Platform.ShowMessage("Не удалось прочитать «path.cfg»: папка последнего квеста забыта.\n\n" +
                               failure.Message(),
                           MessageKind::Error);
    }
  }
  return OpenDialog->Execute();
}

void PlayerWindow::LoadChosenQuest(const std::string& name) {
  Session.Rules().ClearPanel(State);
  Render();
  try {
    // The game in play, the quest to restart from and everything on screen
    // stay as they were when the file does not load.
    Session.LoadQuest(name, ReadWholeFile(name));
  } catch (const Exception& failure) {
    // What happened first, in plain words; the detail after it is for a
    // report. Nothing of the quest or the game has changed, a turn waiting
    // for "Далее" included.
    std::string problem = ReadProblemInPlainWords(name);
    if (problem.empty()) {
      problem = "файл повреждён";
    }
    Platform.ShowMessage("Не удалось открыть квест «" + FileBaseName(name) + "»: " + problem +
                             ".\n\n" + failure.Message(),
                         MessageKind::Error);
    return;
  }
  AutosaveFailureShown = false;
  Render();
  StoryLogChanged();

  const size_t delimiter = name.find_last_of(PathDelimiter);
  const std::string folder =
      delimiter == std::string::npos ? std::string() : name.substr(0, delimiter + 1);
  // Remembering the folder is a convenience: when it cannot be written the
  // error is shown and the quest is still ready to play.
  try {
    WritePathConfig(CfgFileName, AnsiToWide(folder));
  } catch (const Exception& failure) {
    if (!PathConfigFailureShown) {
      PathConfigFailureShown = true;
      Platform.ShowMessage("Не удалось запомнить папку квеста в «path.cfg»: квест загружен, но "
                           "диалог откроется в прежней папке.\n\n" +
                               failure.Message(),
                           MessageKind::Error);
    }
  }
  OpenDialog->InitialFolder = WideToAnsi(TrimText(AnsiToWide(folder)));

  GameEvents events;
  if (Session.FindStart(events)) {
    Show(events);
    Platform.Window().SetCaption(std::string(WindowTitle) + " -  < " + name + " >");
    SetStoryText(Session.LoadNotice());
    Parts.StartButton->SetVisible(true);
    OfferAutosave();
  } else {
    Show(events);
    Parts.StartButton->SetVisible(false);
    SetStoryText(Session.LoadNotice());
  }
}

void PlayerWindow::StartButtonClick() {
  // Asked before a waiting turn is given up, so that "Нет" loses nothing.
  if (ConfirmRestart && GameInProgress() &&
      !Platform.AskYesNo(WindowTitle, RestartQuestion, DefaultAnswer::No)) {
    return;
  }
  StartNewGame();
}

void PlayerWindow::StartNewGame() {
  Session.PrepareStart();
  Render();
  std::string name;
  if (!Platform.AskForText(WindowTitle, "Введите ваше имя", name)) {
    name.clear();
  }
  Platform.ShowMessage(Session.BeginGame(name));
  Parts.StatusPanel->SetVisible(true);
  Parts.StatusPanel->Repaint();
  Parts.StatusLabel->Repaint();
  GameEvents events;
  Session.StartGame(events);
  Parts.StatusPanel->SetVisible(false);
  Parts.StatusPanel->Repaint();
  Show(events);
  StoryLogChanged();
  if (!Session.StartWaiting() && !Platform.Window().Closed()) {
    Autosave(Session.FinishStart());
  }
}

void PlayerWindow::HookDraws(DrawHook* Hook) {
  Session.Rules().HookDraws(State, Hook);
}
