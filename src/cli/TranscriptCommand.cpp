// rozez-quest transcript: plays a quest on the headless controls from a
// script of clicks and writes down, as JSON Lines, everything the window
// shows. Quest authors test quests with it; checks compare engines with it.
#include <algorithm>
#include <cstdio>
#include <exception>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/Headless.h"
#include "app/PlayerWindow.h"
#include "cli/Arguments.h"
#include "cli/Command.h"
#include "formula/SharedRandom.h"
#include "support/CodePage.h"
#include "support/MessageText.h"

namespace {

using Json = nlohmann::ordered_json;

// An indent of -1 puts the whole object on one line, as JSON Lines requires. The flush lets a
// reader at the other end of a pipe see each event when it happens.
void WriteLine(const Json& object) {
  std::cout << object.dump(-1, ' ', false, Json::error_handler_t::replace) << '\n';
  std::cout.flush();
}

// An empty list has no tokens, but an empty piece between commas is kept: "1,,2" gives "1", "" and
// "2". PerformNext then reports the empty one as ignored instead of passing over it.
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

// The draws of `--draws`: each draw of more than one value takes the next
// value of the list (one beyond the draw's values takes its last); once the
// list is used up, the seeded generator draws again.
class ScriptedDraws final : public DrawHook {
public:
  explicit ScriptedDraws(std::vector<int64_t> Values) : Script(std::move(Values)) {}
  // With the script 2, 9 and N = 4 the first call gives 2, the second 3 (9 cut to N - 1), and
  // later calls return Drawn unchanged.
  int64_t Take(int64_t N, int64_t Drawn, const DrawClasses&) override {
    if (Next >= Script.size()) {
      return Drawn;
    }
    return std::min(Script[Next++], N - 1);
  }

private:
  std::vector<int64_t> Script;
  size_t Next = 0;
};

// Values is emptied first, so an empty list succeeds with no draws. On failure it holds the values
// before the bad token and should not be used.
bool ParseDraws(const std::string& List, std::vector<int64_t>& Values) {
  Values.clear();
  for (const std::string& token : SplitTokens(List)) {
    int64_t value = 0;
    if (!ParseCount(token, 0, 4294967294LL, value)) {
      return false;
    }
    Values.push_back(value);
  }
  return true;
}

// Walks the script over a running window: PerformNext clicks, WriteScreen reads the result back
// from the controls and the game state. Platform and form are held by reference and must outlive
// the object.
class Transcript {
public:
  Transcript(HeadlessPlatform& platform, const PlayerWindow& form, std::vector<std::string> tokens)
      : Platform(platform), Form(form), Tokens(std::move(tokens)) {}

  void WriteScreen() {
    Json screen;
    screen["ev"] = "screen";
    screen["caption"] = Platform.Window().Caption();
    screen["text"] = WideToAnsi(Form.Controls().StoryBox->Text());
    Json blue = Json::array();
    // Only the headless text box can tell its blue ranges; with another control the array stays
    // empty but is still written.
    if (auto* box = dynamic_cast<HeadlessRichTextBox*>(Form.Controls().StoryBox)) {
      for (const auto& [start, length] : box->BlueRanges()) {
        blue.push_back(Json::array({start, length}));
      }
    }
    screen["blue"] = blue;
    screen["panel"] = Form.Controls().ParameterPanel->Caption();
    Json answers = Json::array();
    for (int32_t k = 1; k <= PlayerWindow::MaxAnswers; ++k) {
      const Label* label = Form.Controls().AnswerLabels[k];
      // Hidden labels are left out, so a position in the array need not be the answer's number:
      // with labels 1 and 3 visible, the second element is answer 3. Disabled answers are listed
      // and marked as such.
      if (label->Visible()) {
        Json answer;
        answer["text"] = label->Caption();
        answer["enabled"] = label->Enabled();
        answers.push_back(answer);
      }
    }
    screen["answers"] = answers;
    screen["state"] = static_cast<int32_t>(Form.Game().Phase);
    screen["loc"] = Form.Game().CurLocation;
    screen["days"] = Form.Game().Days;
    Json values = Json::array();
    // Parameters count from 1, JSON elements from 0: element 0 holds parameter 1.
    for (int32_t i = 1; i <= PlayerWindow::ParameterCount; ++i) {
      values.push_back(Form.Game().ParValues[i]);
    }
    screen["values"] = values;
    WriteLine(screen);
  }

  // Performs the next token; false when the script is over.
  bool PerformNext() {
    if (Next >= Tokens.size()) {
      return false;
    }
    // Moves on before the click is tried, so a token that cannot be performed is not tried again
    // and Run comes to an end.
    const std::string& token = Tokens[Next++];
    bool performed = false;
    // The test for one character from 1 to 8 keeps the label index in range: "3" clicks label 3,
    // while "0" and "10" fall through and are reported as ignored.
    if (token.size() == 1 && token[0] >= '1' && token[0] <= '8') {
      performed = Platform.Click(Form.Controls().AnswerLabels[token[0] - '0']);
    } else if (token == "start") {
      performed = Platform.Click(Form.Controls().StartButton);
    } else if (token == "back") {
      // The form is asked first; when it cannot step back, the button is not clicked at all.
      performed = Form.CanStepBack() && Platform.Click(Form.Controls().BackButton);
    }
    // An unknown token and a refused click end the same way: an "ignored" line, and no screen from
    // Run.
    if (!performed) {
      Json ignored;
      ignored["ev"] = "ignored";
      ignored["token"] = token;
      WriteLine(ignored);
    }
    return performed;
  }

  void Run() {
    while (Next < Tokens.size()) {
      const bool performed = PerformNext();
      // A click may close the window, and then there is no screen left to describe.
      if (performed && !Platform.Window().Closed()) {
        WriteScreen();
      }
    }
  }

private:
  HeadlessPlatform& Platform;
  const PlayerWindow& Form;
  std::vector<std::string> Tokens;
  size_t Next = 0;
};

// Seed and Name are optional so that a seed of 0 or an empty name differs from an option that was
// not given.
struct TranscriptOptions {
  std::string QuestPath;
  std::optional<uint64_t> Seed;
  std::optional<std::string> Name;
  std::string Answers;
  std::vector<int64_t> Draws;
};

int RunTranscript(const TranscriptOptions& Options) {
  HeadlessPlatform platform;
  // Installed before the window is built, so that messages raised during its construction are
  // written too. A message caused by a click comes out before the screen that follows the click.
  platform.OnMessage = [](const HeadlessMessage& message) {
    Json object;
    object["ev"] = "msg";
    if (!message.Title.empty()) {
      object["title"] = message.Title;
    }
    object["text"] = message.Text;
    WriteLine(object);
  };

  // Start-up ends here as it ends the window: one error object, status 1.
  std::unique_ptr<PlayerWindow> form;
  try {
    LoadMessageTexts();
    form = std::make_unique<PlayerWindow>(platform, Options.Seed);
  } catch (const std::exception& error) {
    Json object;
    object["ev"] = "msg";
    object["title"] = "Application Error";
    object["text"] = error.what();
    WriteLine(object);
    return 1;
  }
  platform.Window().Show();
  ScriptedDraws draws(Options.Draws);
  // Hooked before the quest is loaded and started, so the script also covers draws made on the way
  // to the first screen.
  if (!Options.Draws.empty()) {
    form->HookDraws(&draws);
  }

  Transcript transcript(platform, *form, SplitTokens(Options.Answers));

  // The answers to the dialogs must be in place before Load is clicked, since the click itself
  // asks for the file. Without a name the name box counts as cancelled.
  platform.OpenDialogAnswer = Options.QuestPath;
  platform.InputAnswer = Options.Name;
  platform.Click(form->Controls().LoadButton);
  // Start is pressed here when it can be, so --answers begins with the first choice of the game
  // and needs no "start" of its own.
  if (platform.CanReceiveInput(form->Controls().StartButton)) {
    platform.Click(form->Controls().StartButton);
  }
  if (!platform.Window().Closed()) {
    transcript.WriteScreen();
  }
  transcript.Run();
  // Marks a script that ran to its end; a failed start-up returns earlier without this line.
  WriteLine(Json{{"ev", "end"}});
  return 0;
}

std::function<int()> DefineTranscript(CLI::App& Command) {
  // Shared because the parser writes into it after this function has returned and the runner reads
  // it later still.
  auto options = std::make_shared<TranscriptOptions>();
  Command.add_option("QUEST", options->QuestPath, "The quest map file (.qm)")->required();
  AddSeedOption(
      Command, [options](uint64_t seed) { options->Seed = seed; },
      "Seed of the generator, so that a run repeats exactly");
  Command.add_option("--name", options->Name, "What the name box answers (cancelled without)");
  Command.add_option("--answers", options->Answers, "Comma-separated clicks: 1 ... 8, start, back");
  Command
      .add_option_function<std::string>(
          "--draws", [options](const std::string& list) { ParseDraws(list, options->Draws); },
          "Comma-separated values (0 ... n-1) the next draws of more than one value take, "
          "before the seeded generator takes over")
      ->type_name("LIST")
      ->check(CLI::Validator(
          [](std::string& list) -> std::string {
            std::vector<int64_t> values;
            return ParseDraws(list, values)
                       ? std::string()
                       : "comma-separated whole numbers are needed, not '" + list + "'";
          },
          ""));
  return [options] { return RunTranscript(*options); };
}

const CliCommandRegistrar Registrar(
    {"transcript", "Play a quest from a script of clicks, writing every screen as JSON Lines",
     DefineTranscript});

} // namespace
