// The window's commands over the engine, for the page: the same calls in the
// same order as PlayerWindow makes them, so that a game and its saves are
// the desktop's to the byte.
#include "PageSession.h"

#include <algorithm>
#include <utility>

#include <nlohmann/json.hpp>

#include "play/SaveFile.h"
#include "quest/Quest.h"
#include "quest/QuestStream.h"
#include "quest/TextField.h"
#include "support/CodePage.h"
#include "support/Exception.h"
#include "support/FileSystem.h"

namespace {

using Json = nlohmann::ordered_json;

const char* const WindowTitle = "Rozez Adored";
const char16_t* const LoadQuestFirst = u"Сначала загрузите квест.";
const char16_t* const QuestLoaded = u"Квест загружен. Можно начинать играть.";

std::string Dump(const Json& Value) {
  return Value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// The blue spans as the story box keeps them: each clamped to the text, as
// selecting a range of the box clamps it.
Json BlueSpans(const StoryText& Story, bool Coloured) {
  Json blue = Json::array();
  if (!Coloured) {
    return blue;
  }
  const auto size = static_cast<int32_t>(Story.Text.size());
  for (const auto& [start, length] : Story.Blue) {
    const int32_t from = std::clamp(start - 1, 0, size);
    blue.push_back(Json::array({from + 1, std::clamp(length, 0, size - from)}));
  }
  return blue;
}

} // namespace

PageSession::PageSession(uint64_t Seed) : Caption(WindowTitle) {
  // An empty quest until the first load, so that the engine always has one.
  LoadedQuest = std::make_shared<Quest>();
  Rules = std::make_unique<GameRules>(std::make_shared<const CompiledQuest>(LoadedQuest));
  Rules->SeedGame(State, Seed);
  ShowNotice(LoadQuestFirst);
  Rules->ClearScreen(State);
  Redraw();
}

PageSession::~PageSession() = default;

void PageSession::Message(const std::string& Text) {
  Pending.push_back(Dump(Json{{"ev", "msg"}, {"text", Text}}));
}

void PageSession::ShowNotice(const char16_t* Text) {
  Rules->ShowNotice(State, Text);
  Redraw();
}

// What the window's Render does to the game besides drawing: the highlight
// kept on an answer that can be taken, and "<" shown once a game has taken
// a path (never hidden again).
void PageSession::Redraw() {
  Rules->KeepHighlightTakeable(State);
  if (!BackShown && Game().Active && (Game().TopHistoryRow >= 0 || Game().CanStepBack())) {
    BackShown = true;
  }
}

bool PageSession::CanTakeAnswer(int32_t K) const {
  return GameRules::CanTakeAnswer(Game(), K);
}

void PageSession::Show(GameEvents& Reported) {
  for (const GameEvent& event : Reported) {
    switch (event.What) {
    case GameEvent::Kind::Message:
      Message(event.Text);
      break;
    case GameEvent::Kind::ContinueWait:
      Pending.push_back(Dump(Json{{"ev", "wait"}}));
      break;
    case GameEvent::Kind::GameOver:
      Pending.push_back(Dump(Json{{"ev", "over"}}));
      break;
    case GameEvent::Kind::CloseWindow:
      Closed = true;
      Pending.push_back(Dump(Json{{"ev", "close"}}));
      break;
    }
  }
  Reported.clear();
  Redraw();
}

// The quest is read into a quest of its own and takes the place of the one
// loaded only once it has loaded whole.
bool PageSession::Open(const std::string& FileName, std::vector<uint8_t> Bytes) {
  if (Closed) {
    return false;
  }
  const std::string baseName = FileName.substr(FileName.find_last_of('/') + 1);
  Rules->ClearPanel(State);
  Redraw();
  const bool tooLarge = Bytes.size() > MaxInputFileSize;
  try {
    if (tooLarge) {
      throw EInOutError("Cannot read file " + FileName + ": larger than " +
                        std::to_string(MaxInputFileSize) + " bytes");
    }
    const uint64_t fingerprint = Fingerprint(Bytes);
    QuestReader reader(FileName, std::move(Bytes));
    auto loaded = std::make_shared<Quest>();
    loaded->LoadFromReader(reader);
    Rules->ForgetGame(State);
    LoadedQuest = loaded;
    Rules = std::make_unique<GameRules>(std::make_shared<const CompiledQuest>(LoadedQuest));
    QuestFingerprint = fingerprint;
    QuestFileName = baseName;
    AwaitingFirstAnswer = false;
    StartWaiting = false;
    Redraw();
  } catch (const std::exception& failure) {
    // Nothing of the quest or the game has changed.
    Message("Не удалось открыть квест «" + baseName + "»: " +
            (tooLarge ? "файл слишком большой" : "файл повреждён") + ".\n\n" + failure.what());
    return false;
  }
  GameEvents events;
  if (Rules->FindStartLocation(events)) {
    Show(events);
    Caption = std::string(WindowTitle) + " -  < " + FileName + " >";
    ShowNotice(QuestLoaded);
    StartShown = true;
  } else {
    Show(events);
    StartShown = false;
    ShowNotice(LoadQuestFirst);
  }
  return StartShown;
}

void PageSession::PrepareStart() {
  Rules->DropWaitingTurn(State);
  StartWaiting = false;
  Rules->ClearPanel(State);
  Redraw();
}

void PageSession::Start(const std::string& PlayerName) {
  if (!StartShown || Closed) {
    return;
  }
  const std::u16string description = Rules->BeginNewGame(State, AnsiToWide(PlayerName));
  Message(WideToAnsi(TrimText(description)));
  GameEvents events;
  Rules->FindStartLocation(events);
  Rules->StartGame(State, events);
  StartWaiting = Game().WaitingForContinue();
  Show(events);
  if (!StartWaiting && !Closed) {
    FinishStart();
  }
}

void PageSession::FinishStart() {
  // The game given up stays in the autosave until this one's first answer.
  AwaitingFirstAnswer = true;
  AutosaveAfterTurn();
  if (Autosave == "save") {
    Autosave = "saveIfNone";
  }
}

bool PageSession::Click(int32_t K) {
  if (Closed || !CanTakeAnswer(K)) {
    return false;
  }
  const bool wasWaiting = Game().WaitingForContinue();
  // The "Далее" of the start's own turn is not yet the game's first answer.
  if (!(StartWaiting && wasWaiting)) {
    AwaitingFirstAnswer = false;
  }
  Rules->ClickAnswer(State, K, Events);
  Show(Events);
  if (Game().WaitingForContinue() || Closed) {
    return true; // the turn goes on after "Далее"
  }
  if (StartWaiting) {
    StartWaiting = false;
    FinishStart();
    return true;
  }
  AutosaveAfterTurn();
  return true;
}

void PageSession::Point(int32_t K) {
  if (Closed || !CanTakeAnswer(K)) {
    return;
  }
  Rules->PointAtAnswer(State, K);
  Redraw();
}

void PageSession::MoveHighlight(int32_t Step) {
  const int32_t k = GameRules::AnswerAfterStep(Game(), Step);
  if (k > 0) {
    Point(k);
  }
}

bool PageSession::TakeHighlighted() {
  return Click(Game().HighlightedAnswer);
}

bool PageSession::StepBack() {
  if (Closed || !BackShown || !Game().CanStepBack()) {
    return false;
  }
  StartWaiting = false;
  Rules->StepBack(State);
  Redraw();
  AutosaveAfterTurn();
  return true;
}

bool PageSession::Save(std::vector<uint8_t>& Bytes) {
  if (!Game().Active || QuestFingerprint == 0) {
    Message("Нечего сохранять: сначала начните игру.");
    return false;
  }
  if (Game().WaitingForContinue() && !Game().RecordOpen) {
    // The start of a game is waiting: there is no earlier screen to save.
    Message("Игра ещё начинается: сначала выберите «Далее».");
    return false;
  }
  Bytes = EncodeSavedGame(Rules->CaptureGameWithSteps(Game(), AnsiToWide(QuestFileName)),
                          QuestFingerprint);
  return true;
}

bool PageSession::Restore(const std::string& FileName, const std::vector<uint8_t>& Bytes) {
  if (QuestFingerprint == 0 || !StartShown) {
    Message("Не удалось восстановить игру «" + FileName + "»: сначала загрузите её квест.");
    return false;
  }
  SaveLimits limits;
  limits.LocationCount = LoadedQuest->LocationsInUse();
  limits.PathCount = LoadedQuest->PathsInUse();
  limits.QuestFingerprint = QuestFingerprint;
  SavedGame saved;
  try {
    // Everything is read and checked before the first change.
    saved = DecodeSavedGame(FileName, Bytes, limits);
  } catch (const ESaveFileError& failure) {
    Message("Не удалось восстановить игру «" + FileName + "»: " + failure.PlainWords + ".\n\n" +
            failure.Message());
    return false;
  } catch (const std::exception& failure) {
    Message("Не удалось восстановить игру «" + FileName + "»: файл повреждён.\n\n" +
            failure.what());
    return false;
  }
  AwaitingFirstAnswer = false;
  StartWaiting = false;
  Rules->RestoreGame(State, saved);
  Redraw();
  return true;
}

void PageSession::AutosaveAfterTurn() {
  if (!Game().Active || QuestFingerprint == 0 || Game().WaitingForContinue()) {
    return;
  }
  if (Game().GameOver) {
    Autosave = "remove"; // nothing is left to continue
  } else if (Game().AnswerCount > 0) {
    Autosave = "save";
  }
}

std::string PageSession::CloseAutosave() const {
  if (!Game().InProgress() || (Game().WaitingForContinue() && !Game().RecordOpen)) {
    return "";
  }
  // A new game before its first answer must not replace the one given up.
  return AwaitingFirstAnswer ? "saveIfNone" : "save";
}

std::string PageSession::QuestKey() const {
  return QuestFingerprint == 0 ? std::string() : FingerprintText(QuestFingerprint);
}

std::string PageSession::TakeScreen(bool Done) {
  Json screen;
  screen["caption"] = Caption;
  screen["text"] = WideToAnsi(Game().ShownStory.Text);
  screen["blue"] = BlueSpans(Game().ShownStory, Game().StoryColoured);
  screen["panel"] = Game().Panel;
  Json answers = Json::array();
  for (int32_t k = 1; k <= std::clamp(Game().AnswerCount, 0, GameRules::MaxAnswers); ++k) {
    answers.push_back(
        Json{{"text", Game().Answers[k].Caption}, {"enabled", Game().Answers[k].Enabled}});
  }
  screen["answers"] = answers;
  screen["state"] = static_cast<int32_t>(Game().Phase);
  screen["loc"] = Game().CurLocation;
  screen["days"] = Game().Days;
  Json values = Json::array();
  for (int32_t i = 1; i <= GameRules::ParameterCount; ++i) {
    values.push_back(Game().ParValues[i]);
  }
  screen["values"] = values;
  screen["highlight"] = Game().HighlightedAnswer;
  screen["start"] = StartShown && !Closed;
  screen["back"] = BackShown;
  screen["canBack"] = BackShown && Game().CanStepBack();
  screen["waiting"] = Game().WaitingForContinue();
  screen["inProgress"] = Game().InProgress();
  screen["over"] = Game().GameOver;
  screen["logSize"] = Game().StoryLog.size();
  screen["quest"] = QuestKey();
  screen["autosave"] = Autosave;

  std::string out = std::string("{\"done\":") + (Done ? "true" : "false") + ",\"events\":[";
  for (size_t i = 0; i < Pending.size(); ++i) {
    out += (i > 0 ? "," : "") + Pending[i];
  }
  out += "],\"screen\":" + Dump(screen) + "}";
  Pending.clear();
  Autosave.clear();
  return out;
}

std::string PageSession::StoryLogJson() const {
  Json log = Json::array();
  for (const StoryText& entry : Game().StoryLog) {
    log.push_back(Json{{"text", WideToAnsi(entry.Text)},
                       {"blue", BlueSpans(entry, true)},
                       {"answer", entry.Answer}});
  }
  return Dump(log);
}

std::string PageSession::StoryLogText() const {
  return StoryLogAsText(Game());
}
