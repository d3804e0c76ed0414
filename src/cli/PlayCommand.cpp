// rozez-quest play QUEST.qm [--seed N] [--name NAME]: plays a quest in the
// terminal. The same window logic runs on the headless controls; after each
// move the story text, the parameter panel and the numbered answers are
// printed, and the player types the number of an answer. While a text waits
// for "Далее", Enter goes on. End of input ends the program cleanly.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Headless.h"
#include "app/PlayerWindow.h"
#include "cli/Arguments.h"
#include "cli/Command.h"
#include "support/CodePage.h"
#include "support/MessageText.h"
#include "support/system/System.h"

namespace {

const char* const Help = "Введите номер ответа; н — начать заново, в — выйти.";

// Colours only for a terminal that shows them.
bool UseColour() {
  const char* term = std::getenv("TERM");
  return System::IsTerminal(stdout) && std::getenv("NO_COLOR") == nullptr && term != nullptr &&
         std::string(term) != "dumb";
}

// Line breaks of the controls ("\r\n") as the terminal wants them.
std::string TerminalText(const std::string& text) {
  std::string result;
  result.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      if (i + 1 < text.size() && text[i + 1] == '\n') {
        continue;
      }
      result += '\n';
    } else {
      result += text[i];
    }
  }
  return result;
}

std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) {
    return "";
  }
  const size_t last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

class TerminalPlay {
public:
  TerminalPlay(HeadlessPlatform& platform, PlayerWindow& form, bool colour)
      : Platform(platform), Form(form), Colour(colour) {}

  // The story box, with its blue characters coloured.
  std::string StoryBoxText() const {
    const std::u16string text = Form.StoryBox->Text();
    const auto* box = dynamic_cast<const HeadlessRichTextBox*>(Form.StoryBox);
    if (!Colour || box == nullptr) {
      return TerminalText(WideToAnsi(text));
    }
    std::string result;
    size_t run = 0;
    while (run < text.size()) {
      const bool blue = box->ColorAt(static_cast<int>(run)) == BlueColor;
      size_t end = run;
      while (end < text.size() && (box->ColorAt(static_cast<int>(end)) == BlueColor) == blue) {
        ++end;
      }
      const std::string part = TerminalText(WideToAnsi(text.substr(run, end - run)));
      result += blue ? "\x1b[34m" + part + "\x1b[0m" : part;
      run = end;
    }
    return result;
  }

  std::vector<const Label*> VisibleAnswers() const {
    std::vector<const Label*> answers;
    for (int32_t k = 1; k <= PlayerWindow::MaxAnswers; ++k) {
      if (Form.AnswerLabels[k]->Visible()) {
        answers.push_back(Form.AnswerLabels[k]);
      }
    }
    return answers;
  }

  void PrintScreen() {
    std::string out = "\n" + StoryBoxText() + "\n";
    const std::string panel = Trimmed(TerminalText(Form.ParameterPanel->Caption()));
    if (!panel.empty()) {
      out += "\n" + Framed(panel) + "\n";
    }
    out += "\n";
    int number = 0;
    for (const Label* label : VisibleAnswers()) {
      std::string caption = label->Caption();
      if (caption.rfind("- ", 0) == 0) {
        caption.erase(0, 2);
      }
      std::string line = std::to_string(++number) + ". " + caption;
      if (!label->Enabled()) {
        line = Colour ? "\x1b[2m" + line + "\x1b[0m" : line + " (недоступно)";
      }
      out += "  " + line + "\n";
    }
    std::cout << out;
    std::cout.flush();
  }

  void PrintMessage(const std::string& text) {
    std::cout << "\n" << Framed(TerminalText(text)) << "\n";
    std::cout.flush();
  }

  // Reads one line; false at the end of input.
  bool ReadLine(const char* prompt, std::string& line) {
    std::cout << prompt;
    std::cout.flush();
    if (!std::getline(std::cin, line)) {
      std::cout << "\n";
      return false;
    }
    line = Trimmed(line);
    return true;
  }

  // One command typed at the prompt; false when the player leaves.
  bool Perform(const std::string& line) {
    if (line == "в" || line == "q") {
      Platform.CloseByUser();
      return false;
    }
    if (line == "н" || line == "n") {
      if (!Platform.Click(Form.StartButton)) {
        std::cout << "Сначала загрузите квест.\n";
      }
      return true;
    }
    if (line.empty()) {
      return true;
    }
    const std::vector<const Label*> answers = VisibleAnswers();
    char* end = nullptr;
    const long number = std::strtol(line.c_str(), &end, 10);
    if (*end != '\0' || number < 1 || number > static_cast<long>(answers.size()) ||
        !Platform.Click(const_cast<Label*>(answers[number - 1]))) {
      std::cout << "Такого ответа нет. " << Help << "\n";
    }
    return true;
  }

  // Moves until the player leaves or input ends. A game without answers
  // left is over: it can be played again.
  void Run() {
    for (;;) {
      if (Platform.Window().Closed()) {
        return;
      }
      PrintScreen();
      std::string line;
      if (Form.WaitingForContinue()) {
        // Enter (or the number 1) goes on; input that ends leaves the game
        // as a closed window leaves it.
        if (!ReadLine("[Enter — Далее] ", line)) {
          Platform.CloseByUser();
          return;
        }
        if (line.empty()) {
          Platform.Click(Form.AnswerLabels[1]);
        } else if (!Perform(line)) {
          return;
        }
        continue;
      }
      if (VisibleAnswers().empty()) {
        if (!ReadLine("Игра окончена. н — сыграть снова, Enter — выйти. ", line) ||
            (line != "н" && line != "n") || !Perform(line)) {
          return;
        }
        continue;
      }
      do {
        if (!ReadLine("> ", line) || !Perform(line)) {
          return;
        }
      } while (line.empty());
    }
  }

private:
  static std::string Framed(const std::string& text) {
    std::string out = "  | ";
    for (char c : text) {
      out += c;
      if (c == '\n') {
        out += "  | ";
      }
    }
    return out;
  }

  HeadlessPlatform& Platform;
  PlayerWindow& Form;
  bool Colour;
};

struct PlayOptions {
  std::string QuestPath;
  std::optional<uint64_t> Seed;
  std::optional<std::string> Name;
};

int RunPlay(const PlayOptions& Options) {
  std::optional<std::string> name = Options.Name;
  HeadlessPlatform platform;
  std::unique_ptr<PlayerWindow> form;
  try {
    LoadMessageTexts();
    form = std::make_unique<PlayerWindow>(platform, Options.Seed);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "Application Error: %s\n", error.what());
    return 1;
  }
  TerminalPlay play(platform, *form, UseColour());
  platform.OnMessage = [&play](const HeadlessMessage& message) { play.PrintMessage(message.Text); };
  // A game left unfinished is offered again the next time.
  form->AutosaveEnabled = true;
  // A person at the keys is asked before a restart throws a game away.
  form->ConfirmRestart = true;
  platform.OnAskYesNo = [&play](const HeadlessMessage& question) {
    play.PrintMessage(question.Text);
    std::string line;
    return play.ReadLine("[д/н] ", line) && (line == "д" || line == "да" || line == "y");
  };
  platform.Window().Show();

  platform.OpenDialogAnswer = Options.QuestPath;
  platform.Click(form->LoadButton);
  if (!platform.CanReceiveInput(form->StartButton)) {
    return 1; // the quest did not load; its error was printed
  }
  if (form->GameActive()) {
    std::cout << "\n" << Help << "\n";
    play.Run(); // the autosaved game goes on
    return 0;
  }
  if (!name) {
    std::string typed;
    if (play.ReadLine("Введите ваше имя: ", typed)) {
      name = typed;
    }
  }
  platform.InputAnswer = name;
  std::cout << "\n" << Help << "\n";
  platform.Click(form->StartButton);
  play.Run();
  return 0;
}

std::function<int()> DefinePlay(CLI::App& Command) {
  auto options = std::make_shared<PlayOptions>();
  Command.add_option("QUEST", options->QuestPath, "The quest map file (.qm)")->required();
  AddSeedOption(
      Command, [options](uint64_t seed) { options->Seed = seed; }, "Seed of the generator");
  Command.add_option("--name", options->Name, "Your name (asked for without it)");
  return [options] { return RunPlay(*options); };
}

const CliCommandRegistrar Registrar({"play", "Play a quest in the terminal", DefinePlay});

} // namespace
