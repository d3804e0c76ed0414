#include <filesystem>
#include <system_error>

#include "app/PathConfig.h"
#include "formula/SharedRandom.h"
#include "play/PlayerWindow.h"
#include "play/SaveFile.h"
#include "quest/Quest.h"
#include "quest/QuestStream.h"
#include "support/CodePage.h"
#include "support/Exception.h"
#include "support/FileSystem.h"
#include "support/system/System.h"

namespace {

const char* const WindowTitle = "Rozez Adored";
const char16_t* const LoadQuestFirst = u"Сначала загрузите квест.";
const char16_t* const QuestLoaded = u"Квест загружен. Можно начинать играть.";
const char* const RestartQuestion = "Начать заново? Текущая игра будет потеряна.";
// Folders in file names; the remembered folder ends with it.
constexpr char PathDelimiter = '/';

constexpr int AnswerLabelTops[] = {10, 34, 58, 81, 105, 129, 153, 177};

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

  ToolbarBand = Platform.CreateShape(nullptr, "ToolbarBand");
  ToolbarBand->SetBounds({5, 0, 717, 64});
  ToolbarBand->SetBrushColor(SilverColor);
  ToolbarBand->SetPenColor(SilverColor);

  LoadButton = Platform.CreateButton(nullptr, "LoadButton");
  LoadButton->SetBounds({11, 5, 75, 33});
  LoadButton->SetHint("Загрузить квест");
  LoadButton->SetPicture(ButtonPicture::LoadQuest);
  LoadButton->OnClick = [this] { LoadButtonClick(); };

  StartButton = Platform.CreateButton(nullptr, "StartButton");
  StartButton->SetBounds({108, 5, 77, 33});
  StartButton->SetHint("Начать игру");
  StartButton->SetPicture(ButtonPicture::StartGame);
  StartButton->SetVisible(false);
  StartButton->OnClick = [this] { StartButtonClick(); };

  BackButton = Platform.CreateButton(nullptr, "BackButton");
  BackButton->SetBounds({490, 2, 61, 22});
  BackButton->SetCaption("<");
  BackButton->SetHint("Вернуться назад");
  BackButton->SetFlat(true);
  BackButton->SetVisible(false);
  // The "<" button takes a step back.
  BackButton->OnClick = [this] { StepBackClick(); };

  CoveredSquare = Platform.CreateShape(nullptr, "CoveredSquare");
  CoveredSquare->SetBounds({192, 120, 65, 65});
  CoveredSquare->SetBrushColor(WhiteColor);
  StoryShadow = Platform.CreateShape(nullptr, "StoryShadow");
  StoryShadow->SetBounds({11, 72, 515, 231});
  StoryShadow->SetBrushColor(BlackColor);
  StoryFrame = Platform.CreateShape(nullptr, "StoryFrame");
  StoryFrame->SetBounds({5, 67, 520, 235});
  StoryFrame->SetBrushColor(WhiteColor);

  StoryBox = Platform.CreateRichTextBox(nullptr, "StoryBox");
  StoryBox->SetBounds({10, 71, 512, 227});

  ParameterPanel = Platform.CreateLabel(nullptr, "ParameterPanel");
  ParameterPanel->SetBounds({530, 69, 189, 231});
  ParameterPanel->SetAlignment(Alignment::Center);
  ParameterPanel->SetWordWrap(true);
  ParameterPanel->SetAutoSize(false);

  AnswerBox = Platform.CreateGroupBox(nullptr, "AnswerBox");
  AnswerBox->SetBounds({5, 311, 716, 224});
  AnswerBox->SetFont({"MS Sans Serif", 12, BlackColor, false, false});
  AnswerBackground = Platform.CreateShape(AnswerBox, "AnswerBackground");
  AnswerBackground->SetBounds({0, 0, 716, 224});
  AnswerBackground->SetBrushColor(WhiteColor);
  AnswerBackground->SetPenColor(WhiteColor);
  for (int32_t k = 1; k <= MaxAnswers; ++k) {
    Label* label = Platform.CreateLabel(AnswerBox, "AnswerLabel" + std::to_string(k));
    label->SetBounds({10, AnswerLabelTops[k - 1], 701, 13});
    label->SetHandCursor(true);
    label->SetTransparent(true);
    label->SetWordWrap(true);
    label->SetAutoSize(false);
    label->SetVisible(false);
    label->OnClick = [this, k] { AnswerLabelClick(k); };
    label->OnMouseMove = [this, k](int, int) { AnswerLabelMouseMove(k); };
    AnswerLabels[k] = label;
  }

  StatusPanel = Platform.CreatePanel(nullptr, "StatusPanel");
  StatusPanel->SetBounds({188, 273, 333, 85});
  StatusPanel->SetVisible(false);
  StatusLabel = Platform.CreateLabel(StatusPanel, "StatusLabel");
  StatusLabel->SetBounds({40, 32, 0, 13});
  StatusLabel->SetWordWrap(false);
  StatusLabel->SetAutoSize(true);
  StatusLabel->SetCaption("Пожалуйста, подождите. Идет подготовка данных.");
}

void PlayerWindow::InitialiseWindow() {
  std::error_code error;
  const std::filesystem::path here = std::filesystem::current_path(error);
  CfgFileName =
      error ? std::string(".") + PathDelimiter + "path.cfg" : System::Utf8Of(here / "path.cfg");
  Game = std::make_unique<Quest>();
  Random.SeedFromClock();
  // AnswerLabels were filled as the labels were created.
  OpenDialog = Platform.CreateFileOpenDialog();
  OpenDialog->Filter = "Quest Map|*.qm";
  OpenDialog->DefaultExtension = "*.qm";
}

void PlayerWindow::WindowShown() {
  SetStoryText(LoadQuestFirst);
  ParameterPanel->SetCaption("");
  ClearAnswers();
  Days = 0;
}

void PlayerWindow::WindowClosing() {
  AutosaveOnClose();
  if (InContinueWait) {
    AbandonTurn = true;
  }
}

bool PlayerWindow::DeferWhileWaiting(void (PlayerWindow::*Command)()) {
  return DeferWhileWaiting([this, Command] { (this->*Command)(); });
}

bool PlayerWindow::DeferWhileWaiting(std::function<void()> Command) {
  if (!InContinueWait) {
    return false;
  }
  AbandonTurn = true;
  Platform.Post(std::move(Command));
  return true;
}

void PlayerWindow::LoadButtonClick() {
  // The dialog comes first: cancelling it leaves everything as it was, a
  // turn waiting for "Далее" included. Only a chosen file gives that turn up.
  if (!ChooseQuestFile()) {
    return;
  }
  const std::string name = OpenDialog->FileName;
  if (DeferWhileWaiting([this, name] { LoadChosenQuest(name); })) {
    return;
  }
  LoadChosenQuest(name);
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
  ParameterPanel->SetCaption("");
  try {
    LoadQuestFile(name);
  } catch (const Exception& failure) {
    // What happened first, in plain words; the detail after it is for a
    // report. Nothing of the quest, the game or the screen has changed.
    std::string problem = ReadProblemInPlainWords(name);
    if (problem.empty()) {
      problem = "файл повреждён";
    }
    Platform.ShowMessage("Не удалось открыть квест «" + FileBaseName(name) + "»: " + problem +
                             ".\n\n" + failure.Message(),
                         MessageKind::Error);
    return;
  }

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

  if (FindStartLocation()) {
    Platform.Window().SetCaption(std::string(WindowTitle) + " -  < " + name + " >");
    SetStoryText(QuestLoaded);
    StartButton->SetVisible(true);
    OfferAutosave();
  } else {
    StartButton->SetVisible(false);
    SetStoryText(LoadQuestFirst);
  }
}

// The file is read into a quest of its own and takes the place of Game only
// once it has loaded whole, so a broken file leaves the game in play, the
// quest to restart from and everything on screen as they were.
void PlayerWindow::LoadQuestFile(const std::string& FileName) {
  std::vector<uint8_t> bytes = ReadWholeFile(FileName);
  const uint64_t fingerprint = Fingerprint(bytes);
  QuestReader reader(FileName, std::move(bytes));
  auto loaded = std::make_unique<Quest>();
  loaded->LoadFromReader(reader);
  Game = std::move(loaded);
  // The game in play belonged to the quest just replaced.
  QuestFingerprint = fingerprint;
  QuestFileName = FileBaseName(FileName);
  GameOfLoadedQuest = false;
  GameOver = false;
  AutosaveFailureShown = false;
  AwaitingFirstAnswer = false;
  ForgetSteps();
  StoryLogEntries.clear();
  StoryLogChanged();
  CompileQuest();
  PanelCacheValid = false;
  LoadedRanger = Game->Ranger.Text;
  LoadedDescription = Game->QuestDescription.Text;
  ClearAnswers();
}

void PlayerWindow::StartButtonClick() {
  // Asked before a waiting turn is given up, so that "Нет" loses nothing.
  if (ConfirmRestart && GameInProgress() &&
      !Platform.AskYesNo(WindowTitle, RestartQuestion, DefaultAnswer::No)) {
    return;
  }
  if (DeferWhileWaiting(&PlayerWindow::StartNewGame)) {
    return;
  }
  StartNewGame();
}

void PlayerWindow::StartNewGame() {
  ParameterPanel->SetCaption("");
  std::string name;
  if (!Platform.AskForText(WindowTitle, "Введите ваше имя", name)) {
    name.clear();
  }
  Days = 0;
  Game->Ranger.Text = LoadedRanger;
  Game->QuestDescription.Text = LoadedDescription;
  GameOfLoadedQuest = false; // until StartGame has set the new game up
  PanelCacheValid = false;
  if (!name.empty()) {
    Game->Ranger.Text = AnsiToWide(name);
  }
  Game->QuestDescription.Text = SubstituteTags(Game->QuestDescription.Text, false);
  Platform.ShowMessage(WideToAnsi(TrimText(Game->QuestDescription.Text)));
  StatusPanel->SetVisible(true);
  StatusPanel->Repaint();
  StatusLabel->Repaint();
  FindStartLocation();
  StartGame();
  StatusPanel->SetVisible(false);
  // The game given up stays in the autosave until this one's first answer.
  AwaitingFirstAnswer = true;
  if (!HasAutosave()) {
    AutosaveAfterTurn();
  }
}
