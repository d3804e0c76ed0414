#include <filesystem>
#include <system_error>

#include "app/PathConfig.h"
#include "formula/SharedRandom.h"
#include "play/PlayForm.h"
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

void TForm6::CreateControls() {
  TopLevelWindow& window = Platform.Window();
  window.SetCaption(WindowTitle);
  window.SetClientSize(725, 540);
  window.SetShowHint(true);
  window.OnShow = [this] { FormShow(); };
  window.OnClose = [this] { FormClose(); };

  Shape5 = Platform.CreateShape(nullptr, "Shape5");
  Shape5->SetBounds({5, 0, 717, 64});
  Shape5->SetBrushColor(SilverColor);
  Shape5->SetPenColor(SilverColor);

  CancelButton = Platform.CreateButton(nullptr, "CancelButton");
  CancelButton->SetBounds({11, 5, 75, 33});
  CancelButton->SetHint("Загрузить квест");
  CancelButton->SetPicture(ButtonPicture::LoadQuest);
  CancelButton->OnClick = [this] { CancelButtonClick(); };

  Button1 = Platform.CreateButton(nullptr, "Button1");
  Button1->SetBounds({108, 5, 77, 33});
  Button1->SetHint("Начать игру");
  Button1->SetPicture(ButtonPicture::StartGame);
  Button1->SetVisible(false);
  Button1->OnClick = [this] { Button1Click(); };

  SpeedButton1 = Platform.CreateButton(nullptr, "SpeedButton1");
  SpeedButton1->SetBounds({490, 2, 61, 22});
  SpeedButton1->SetCaption("<");
  SpeedButton1->SetHint("Вернуться назад");
  SpeedButton1->SetFlat(true);
  SpeedButton1->SetVisible(false);
  // The "<" button takes a step back.
  SpeedButton1->OnClick = [this] { StepBackClick(); };

  Shape1 = Platform.CreateShape(nullptr, "Shape1");
  Shape1->SetBounds({192, 120, 65, 65});
  Shape1->SetBrushColor(WhiteColor);
  Shape3 = Platform.CreateShape(nullptr, "Shape3");
  Shape3->SetBounds({11, 72, 515, 231});
  Shape3->SetBrushColor(BlackColor);
  Shape2 = Platform.CreateShape(nullptr, "Shape2");
  Shape2->SetBounds({5, 67, 520, 235});
  Shape2->SetBrushColor(WhiteColor);

  SDTRichEdit = Platform.CreateRichTextBox(nullptr, "SDTRichEdit");
  SDTRichEdit->SetBounds({10, 71, 512, 227});

  ParLabel1 = Platform.CreateLabel(nullptr, "ParLabel1");
  ParLabel1->SetBounds({530, 69, 189, 231});
  ParLabel1->SetAlignment(Alignment::Center);
  ParLabel1->SetWordWrap(true);
  ParLabel1->SetAutoSize(false);

  AnswersGroupBox = Platform.CreateGroupBox(nullptr, "AnswersGroupBox");
  AnswersGroupBox->SetBounds({5, 311, 716, 224});
  AnswersGroupBox->SetFont({"MS Sans Serif", 12, BlackColor, false, false});
  Shape4 = Platform.CreateShape(AnswersGroupBox, "Shape4");
  Shape4->SetBounds({0, 0, 716, 224});
  Shape4->SetBrushColor(WhiteColor);
  Shape4->SetPenColor(WhiteColor);
  for (int32_t k = 1; k <= MaxAnswers; ++k) {
    Label* label = Platform.CreateLabel(AnswersGroupBox, "Label" + std::to_string(k));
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
  Label9 = Platform.CreateLabel(StatusPanel, "Label9");
  Label9->SetBounds({40, 32, 0, 13});
  Label9->SetWordWrap(false);
  Label9->SetAutoSize(true);
  Label9->SetCaption("Пожалуйста, подождите. Идет подготовка данных.");
}

void TForm6::FormCreate() {
  std::error_code error;
  const std::filesystem::path here = std::filesystem::current_path(error);
  CfgFileName =
      error ? std::string(".") + PathDelimiter + "path.cfg" : System::Utf8Of(here / "path.cfg");
  Game = std::make_unique<Quest>();
  Random.SeedFromClock();
  // AnswerLabels were filled with Label1 .. Label8 as they were created.
  OpenDialog1 = Platform.CreateFileOpenDialog();
  OpenDialog1->Filter = "Quest Map|*.qm";
  OpenDialog1->DefaultExtension = "*.qm";
}

void TForm6::FormShow() {
  SetStoryText(LoadQuestFirst);
  ParLabel1->SetCaption("");
  ClearAnswers();
  Days = 0;
}

void TForm6::FormClose() {
  AutosaveOnClose();
  if (InContinueWait) {
    AbandonTurn = true;
  }
}

bool TForm6::DeferWhileWaiting(void (TForm6::*Command)()) {
  return DeferWhileWaiting([this, Command] { (this->*Command)(); });
}

bool TForm6::DeferWhileWaiting(std::function<void()> Command) {
  if (!InContinueWait) {
    return false;
  }
  AbandonTurn = true;
  Platform.Post(std::move(Command));
  return true;
}

void TForm6::CancelButtonClick() {
  // The dialog comes first: cancelling it leaves everything as it was, a
  // turn waiting for "Далее" included. Only a chosen file gives that turn up.
  if (!ChooseQuestFile()) {
    return;
  }
  const std::string name = OpenDialog1->FileName;
  if (DeferWhileWaiting([this, name] { LoadChosenQuest(name); })) {
    return;
  }
  LoadChosenQuest(name);
}

bool TForm6::ChooseQuestFile() {
  std::error_code error;
  if (std::filesystem::exists(System::PathOf(CfgFileName), error)) {
    // A broken "path.cfg" only costs the remembered folder: the dialog then
    // opens in its default folder, and the next load rewrites the file.
    try {
      OpenDialog1->InitialFolder = WideToAnsi(TrimText(ReadPathConfig(CfgFileName)));
    } catch (const Exception& failure) {
      Platform.ShowMessage("Не удалось прочитать «path.cfg»: папка последнего квеста забыта.\n\n" +
                               failure.Message(),
                           MessageKind::Error);
    }
  }
  return OpenDialog1->Execute();
}

void TForm6::LoadChosenQuest(const std::string& name) {
  ParLabel1->SetCaption("");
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
  OpenDialog1->InitialFolder = WideToAnsi(TrimText(AnsiToWide(folder)));

  if (FindStartLocation()) {
    Platform.Window().SetCaption(std::string(WindowTitle) + " -  < " + name + " >");
    SetStoryText(QuestLoaded);
    Button1->SetVisible(true);
    OfferAutosave();
  } else {
    Button1->SetVisible(false);
    SetStoryText(LoadQuestFirst);
  }
}

// The file is read into a quest of its own and takes the place of Game only
// once it has loaded whole, so a broken file leaves the game in play, the
// quest to restart from and everything on screen as they were.
void TForm6::LoadQuestFile(const std::string& FileName) {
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

void TForm6::Button1Click() {
  // Asked before a waiting turn is given up, so that "Нет" loses nothing.
  if (ConfirmRestart && GameInProgress() &&
      !Platform.AskYesNo(WindowTitle, RestartQuestion, DefaultAnswer::No)) {
    return;
  }
  if (DeferWhileWaiting(&TForm6::StartNewGame)) {
    return;
  }
  StartNewGame();
}

void TForm6::StartNewGame() {
  ParLabel1->SetCaption("");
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
  Label9->Repaint();
  FindStartLocation();
  StartGame();
  StatusPanel->SetVisible(false);
  // The game given up stays in the autosave until this one's first answer.
  AwaitingFirstAnswer = true;
  if (!HasAutosave()) {
    AutosaveAfterTurn();
  }
}
