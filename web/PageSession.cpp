// The window's commands over the engine, for the page: the same calls in the
// same order as PlayerWindow makes them, so that a game and its saves are
// the desktop's to the byte.
#include "PageSession.h"

#include <algorithm>
#include <utility>

#include <nlohmann/json.hpp>

#include "play/SaveFile.h"
#include "support/CodePage.h"
#include "support/Exception.h"
#include "support/FileSystem.h"

namespace {

using Json = nlohmann::ordered_json;

const char* const WindowTitle = "Rozez Adored";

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

PageSession::PageSession(uint64_t Seed)
    : Session(Seed), State(Session.MutableGame()), Caption(WindowTitle) {
  ShowNotice(PlaySession::LoadQuestFirst);
  Session.Rules().ClearScreen(State);
  Redraw();
}

PageSession::~PageSession() = default;

void PageSession::Message(const std::string& Text) {
  Pending.push_back(Dump(Json{{"ev", "msg"}, {"text", Text}}));
}

void PageSession::ShowNotice(const char16_t* Text) {
  Session.Rules().ShowNotice(State, Text);
  Redraw();
}

// What the window's Render does to the game besides drawing: the highlight
// kept on an answer that can be taken, and "<" shown once a game has taken
// a path (never hidden again).
void PageSession::Redraw() {
  Session.Rules().KeepHighlightTakeable(State);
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
  Session.Rules().ClearPanel(State);
  Redraw();
  const bool tooLarge = Bytes.size() > MaxInputFileSize;
  try {
    if (tooLarge) {
      throw EInOutError("Cannot read file " + FileName + ": larger than " +
                        std::to_string(MaxInputFileSize) + " bytes");
    }
    Session.LoadQuest(FileName, std::move(Bytes));
    Redraw();
  } catch (const std::exception& failure) {
    // Nothing of the quest or the game has changed.
    Message("Не удалось открыть квест «" + baseName + "»: " +
            (tooLarge ? "файл слишком большой" : "файл повреждён") + ".\n\n" + failure.what());
    return false;
  }
  GameEvents events;
  if (Session.FindStart(events)) {
    Show(events);
    Caption = std::string(WindowTitle) + " -  < " + FileName + " >";
    ShowNotice(Session.LoadNotice());
    StartShown = true;
  } else {
    Show(events);
    StartShown = false;
    ShowNotice(Session.LoadNotice());
  }
  return StartShown;
}

void PageSession::PrepareStart() {
  Session.PrepareStart();
  Redraw();
}

void PageSession::Start(const std::string& PlayerName) {
  if (!StartShown || Closed) {
    return;
  }
  Message(Session.BeginGame(PlayerName));
  GameEvents events;
  Session.StartGame(events);
  Show(events);
  if (!Session.StartWaiting() && !Closed) {
    Autosave(Session.FinishStart());
  }
}

bool PageSession::Click(int32_t K) {
  if (Closed || !CanTakeAnswer(K)) {
    return false;
  }
  Session.ClickAnswer(K, Events);
  Show(Events);
  Autosave(Session.FinishAnswer(Closed));
  return true;
}

void PageSession::Point(int32_t K) {
  if (Closed || !CanTakeAnswer(K)) {
    return;
  }
  Session.Rules().PointAtAnswer(State, K);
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
  Session.StepBack();
  Redraw();
  Autosave(Session.AfterTurn());
  return true;
}

bool PageSession::Save(std::vector<uint8_t>& Bytes) {
  try {
    Bytes = Session.SaveBytes();
  } catch (const Exception& failure) {
    Message(failure.Message());
    return false;
  }
  return true;
}

bool PageSession::Restore(const std::string& FileName, const std::vector<uint8_t>& Bytes) {
  if (!Session.CanRestore()) {
    Message("Не удалось восстановить игру «" + FileName + "»: сначала загрузите её квест.");
    return false;
  }
  SavedGame saved;
  try {
    // Everything is read and checked before the first change.
    saved = DecodeSavedGame(FileName, Bytes, Session.RestoreLimits());
  } catch (const ESaveFileError& failure) {
    Message("Не удалось восстановить игру «" + FileName + "»: " + failure.PlainWords + ".\n\n" +
            failure.Message());
    return false;
  } catch (const std::exception& failure) {
    Message("Не удалось восстановить игру «" + FileName + "»: файл повреждён.\n\n" +
            failure.what());
    return false;
  }
  Session.RestoreGame(saved);
  Redraw();
  return true;
}

// The page's script carries the step out, in the window's way.
void PageSession::Autosave(AutosaveStep Step) {
  switch (Step.What) {
  case AutosaveStep::Kind::None:
    break;
  case AutosaveStep::Kind::Save:
    AutosaveAction = Step.OnlyIfNone ? "saveIfNone" : "save";
    break;
  case AutosaveStep::Kind::Remove:
    // Only when none is kept: there is nothing to remove, and the game given
    // up stays in the autosave (a new game over at its start has no first
    // answer to replace it).
    AutosaveAction = Step.OnlyIfNone ? "" : "remove";
    break;
  }
}

std::string PageSession::CloseAutosave() const {
  const AutosaveStep step = Session.OnClose();
  if (step.What == AutosaveStep::Kind::None) {
    return "";
  }
  return step.OnlyIfNone ? "saveIfNone" : "save";
}

std::string PageSession::QuestKey() const {
  return Session.QuestFingerprint() == 0 ? std::string()
                                         : FingerprintText(Session.QuestFingerprint());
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
  screen["autosave"] = AutosaveAction;

  std::string out = std::string("{\"done\":") + (Done ? "true" : "false") + ",\"events\":[";
  for (size_t i = 0; i < Pending.size(); ++i) {
    out += (i > 0 ? "," : "") + Pending[i];
  }
  out += "],\"screen\":" + Dump(screen) + "}";
  Pending.clear();
  AutosaveAction.clear();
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
