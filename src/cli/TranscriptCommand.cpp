// rozez-quest transcript: plays a quest on the headless controls from a
// script of clicks and writes down, as JSON Lines, everything the window
// shows. Quest authors test quests with it; checks compare engines with it.
#include <cstdio>
#include <exception>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/Headless.h"
#include "cli/Arguments.h"
#include "cli/Command.h"
#include "play/PlayForm.h"
#include "support/CodePage.h"
#include "support/MessageText.h"

namespace {

using TJson = nlohmann::ordered_json;

void WriteLine(const TJson& object) {
  std::cout << object.dump(-1, ' ', false, TJson::error_handler_t::replace) << '\n';
  std::cout.flush();
}

std::vector<std::string> SplitTokens(const std::string& list) {
  std::vector<std::string> tokens;
  if (list.empty()) {
    return tokens;
  }
  size_t start = 0;
  for (;;) {
    const size_t comma = list.find(',', start);
    tokens.push_back(
        list.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) {
      return tokens;
    }
    start = comma + 1;
  }
}

class TTranscript {
public:
  TTranscript(THeadlessPlatform& platform, TForm6& form, std::vector<std::string> tokens)
      : Platform(platform), Form(form), Tokens(std::move(tokens)) {}

  void WriteScreen() {
    TJson screen;
    screen["ev"] = "screen";
    screen["caption"] = Platform.Window().Caption();
    screen["text"] = WideToAnsi(Form.SDTRichEdit->Text());
    TJson blue = TJson::array();
    if (auto* box = dynamic_cast<THeadlessRichEdit*>(Form.SDTRichEdit)) {
      for (const auto& [start, length] : box->BlueRanges()) {
        blue.push_back(TJson::array({start, length}));
      }
    }
    screen["blue"] = blue;
    screen["panel"] = Form.ParLabel1->Caption();
    TJson answers = TJson::array();
    for (int32_t k = 1; k <= TForm6::MaxAnswers; ++k) {
      const TLabel* label = Form.AnswerLabels[k];
      if (label->Visible()) {
        TJson answer;
        answer["text"] = label->Caption();
        answer["enabled"] = label->Enabled();
        answers.push_back(answer);
      }
    }
    screen["answers"] = answers;
    screen["state"] = Form.GameState;
    screen["loc"] = Form.CurLocation;
    screen["days"] = Form.Days;
    TJson values = TJson::array();
    for (int32_t i = 1; i <= TForm6::ParameterCount; ++i) {
      values.push_back(Form.ParValues[i]);
    }
    screen["values"] = values;
    WriteLine(screen);
  }

  // Performs the next token; false when the script is over.
  bool PerformNext() {
    if (Next >= Tokens.size()) {
      return false;
    }
    const std::string& token = Tokens[Next++];
    bool performed = false;
    if (token.size() == 1 && token[0] >= '1' && token[0] <= '8') {
      performed = Platform.Click(Form.AnswerLabels[token[0] - '0']);
    } else if (token == "start") {
      performed = Platform.Click(Form.Button1);
    } else if (token == "back") {
      performed = Form.CanStepBack() && Platform.Click(Form.SpeedButton1);
    }
    if (!performed) {
      TJson ignored;
      ignored["ev"] = "ignored";
      ignored["token"] = token;
      WriteLine(ignored);
    }
    return performed;
  }

  void Run() {
    while (Next < Tokens.size()) {
      const bool performed = PerformNext();
      if (performed && !Platform.Window().Closed()) {
        WriteScreen();
      }
    }
  }

  // The pump of the continue wait: the next token is the user's next action.
  bool Pump() {
    if (Next >= Tokens.size()) {
      return false;
    }
    PerformNext();
    return true;
  }

private:
  THeadlessPlatform& Platform;
  TForm6& Form;
  std::vector<std::string> Tokens;
  size_t Next = 0;
};

int Usage(const std::string& problem) {
  std::fprintf(stderr, "rozez-quest transcript: %s\n", problem.c_str());
  std::fprintf(
      stderr, "usage: rozez-quest transcript QUEST.qm [--seed N] [--name NAME] [--answers LIST]\n");
  return 2;
}

int RunTranscript(const std::vector<std::string>& args) {
  std::optional<std::string> quest;
  std::optional<uint64_t> seed;
  std::optional<std::string> name;
  std::string answers;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--seed" || arg == "--name" || arg == "--answers") {
      if (i + 1 >= args.size()) {
        return Usage(arg + " needs a value");
      }
      const std::string& value = args[++i];
      if (arg == "--seed") {
        uint64_t parsed = 0;
        if (!ParseSeed(value, parsed)) {
          return Usage("bad seed '" + value + "'");
        }
        seed = parsed;
      } else if (arg == "--name") {
        name = value;
      } else {
        answers = value;
      }
    } else if (std::optional<std::string> problem = TakeQuestArgument(arg, quest)) {
      return Usage(*problem);
    }
  }
  if (!quest) {
    return Usage("no quest file");
  }

  THeadlessPlatform platform;
  platform.OnMessage = [](const THeadlessMessage& message) {
    TJson object;
    object["ev"] = "msg";
    if (!message.Title.empty()) {
      object["title"] = message.Title;
    }
    object["text"] = message.Text;
    WriteLine(object);
  };

  // Start-up ends here as it ends the window: one error object, status 1.
  std::unique_ptr<TForm6> form;
  try {
    LoadMessageTexts();
    form = std::make_unique<TForm6>(platform, seed);
  } catch (const std::exception& error) {
    TJson object;
    object["ev"] = "msg";
    object["title"] = "Application Error";
    object["text"] = error.what();
    WriteLine(object);
    return 1;
  }
  platform.Window().Show();

  TTranscript transcript(platform, *form, SplitTokens(answers));
  platform.SetPump([&transcript] { return transcript.Pump(); });
  form->OnContinueWait = [&transcript] { transcript.WriteScreen(); };

  platform.OpenDialogAnswer = *quest;
  platform.InputAnswer = name;
  platform.Click(form->CancelButton);
  if (platform.CanReceiveInput(form->Button1)) {
    platform.Click(form->Button1);
  }
  if (!platform.Window().Closed()) {
    transcript.WriteScreen();
  }
  transcript.Run();
  WriteLine(TJson{{"ev", "end"}});
  return 0;
}

const TCliCommandRegistrar Registrar(
    {"transcript", "transcript QUEST.qm [--seed N] [--name NAME] [--answers LIST]", RunTranscript});

} // namespace
