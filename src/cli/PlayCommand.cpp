// rozez-quest play QUEST.qm [--seed N] [--name NAME] [--reading]: plays a
// quest in the terminal. The same window logic runs on the headless
// controls; after each move the story text, the parameter panel and the
// numbered answers are printed, and the player types the number of an
// answer. While a text waits for "Далее", Enter goes on. End of input ends
// the program cleanly. In the reading view each move prints only what is
// new, the chosen answer first ("> Налево"), as the window's reading view
// keeps it.
#include <algorithm>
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

// Yes or no, in either alphabet and any case; nullopt for anything else.
std::optional<bool> YesOrNo(const std::string& line) {
  std::u16string folded = AnsiToWide(line);
  for (char16_t& unit : folded) {
    if ((unit >= u'A' && unit <= u'Z') || (unit >= u'А' && unit <= u'Я')) {
      unit = static_cast<char16_t>(unit + 0x20);
    }
  }
  for (const char16_t* yes : {u"д", u"да", u"y"}) {
    if (folded == yes) {
      return true;
    }
  }
  for (const char16_t* no : {u"н", u"нет", u"n"}) {
    if (folded == no) {
      return false;
    }
  }
  return std::nullopt;
}

std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) {
    return "";
  }
  const size_t last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

// What a move at the prompt did.
enum class Move { Done, Refused, Left };

class TerminalPlay {
public:
  TerminalPlay(HeadlessPlatform& platform, const PlayerWindow& form, bool colour)
      : Platform(platform), Form(form), Colour(colour) {}

  // The story box, with its blue characters coloured; in the reading view
  // only from where the box was scrolled to, the text that is new.
  std::string StoryBoxText() const {
    const auto* box = dynamic_cast<const HeadlessRichTextBox*>(Form.Controls().StoryBox);
    std::u16string text = Form.Controls().StoryBox->Text();
    size_t from = 0;
    if (Form.ReadingView() && box != nullptr) {
      from = std::min(static_cast<size_t>(std::max(box->ScrolledTo(), 0)), text.size());
    }
    if (!Colour || box == nullptr) {
      return TerminalText(WideToAnsi(text.substr(from)));
    }
    std::string result;
    size_t run = from;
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
      if (Form.Controls().AnswerLabels[k]->Visible()) {
        answers.push_back(Form.Controls().AnswerLabels[k]);
      }
    }
    return answers;
  }

  void PrintScreen() {
    std::string out = "\n" + StoryBoxText() + "\n";
    const std::string panel = Trimmed(TerminalText(Form.Controls().ParameterPanel->Caption()));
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

  // A yes/no question takes only its answers; anything else asks again.
  // End of input gives the question's default.
  bool AskYesNo(const HeadlessMessage& question) {
    PrintMessage(question.Text);
    std::string line;
    while (ReadLine("[д/н] ", line)) {
      if (const std::optional<bool> answer = YesOrNo(line)) {
        return *answer;
      }
      std::cout << "Ответьте «д» (да) или «н» (нет).\n";
    }
    return question.Default == DefaultAnswer::Yes;
  }

  // One command typed at the prompt. An answer that cannot be taken is
  // refused in one line, and the screen stays as it is.
  Move Perform(const std::string& line) {
    if (line == "в" || line == "q") {
      Platform.CloseByUser();
      return Move::Left;
    }
    if (line == "н" || line == "n") {
      if (!Platform.Click(Form.Controls().StartButton)) {
        std::cout << "Сначала загрузите квест.\n";
        return Move::Refused;
      }
      return Move::Done;
    }
    if (line.empty()) {
      return Move::Refused;
    }
    const std::vector<const Label*> answers = VisibleAnswers();
    char* end = nullptr;
    const long number = std::strtol(line.c_str(), &end, 10);
    if (*end != '\0' || end == line.c_str()) {
      std::cout << "Не понятно: «" << line << "». " << Help << "\n";
      return Move::Refused;
    }
    if (number < 1 || number > static_cast<long>(answers.size())) {
      std::cout << "Ответа " << line << " на экране нет"
                << (answers.empty() ? std::string(".")
                                    : ": выберите от 1 до " + std::to_string(answers.size()) + ".")
                << "\n";
      return Move::Refused;
    }
    if (!Platform.Click(const_cast<Label*>(answers[number - 1]))) {
      std::cout << "Ответ " << line << " сейчас недоступен.\n";
      return Move::Refused;
    }
    return Move::Done;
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
          Platform.Click(Form.Controls().AnswerLabels[1]);
        } else if (Perform(line) == Move::Left) {
          return;
        }
        continue;
      }
      if (VisibleAnswers().empty()) {
        if (!ReadLine("Игра окончена. н — сыграть снова, Enter — выйти. ", line) ||
            (line != "н" && line != "n") || Perform(line) == Move::Left) {
          return;
        }
        continue;
      }
      // Blank lines are passed over; a refused answer asks again.
      for (;;) {
        if (!ReadLine("> ", line)) {
          return;
        }
        const Move move = Perform(line);
        if (move == Move::Left) {
          return;
        }
        if (move == Move::Done) {
          break;
        }
      }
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
  const PlayerWindow& Form;
  bool Colour;
};

struct PlayOptions {
  std::string QuestPath;
  std::optional<uint64_t> Seed;
  std::optional<std::string> Name;
  bool Reading = false;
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
  form->SetAutosave(true);
  // A person at the keys is asked before a restart throws a game away.
  form->SetConfirmRestart(true);
  platform.OnAskYesNo = [&play](const HeadlessMessage& question) {
    return play.AskYesNo(question);
  };
  // The name is asked once; later games keep it.
  platform.OnAskForText = [&play, &name](const HeadlessTextRequest&) {
    if (!name) {
      std::string typed;
      if (!play.ReadLine("Введите ваше имя: ", typed)) {
        return std::optional<std::string>();
      }
      name = typed;
    }
    return name;
  };
  form->SetReadingView(Options.Reading);
  platform.Window().Show();

  // A game left unfinished is continued, or ("Нет") a new one starts here.
  platform.OpenDialogAnswer = Options.QuestPath;
  platform.Click(form->Controls().LoadButton);
  if (!platform.CanReceiveInput(form->Controls().StartButton)) {
    return 1; // the quest did not load; its error was printed
  }
  std::cout << "\n" << Help << "\n";
  if (!form->GameActive()) {
    platform.Click(form->Controls().StartButton);
  }
  play.Run();
  return 0;
}

std::function<int()> DefinePlay(CLI::App& Command) {
  auto options = std::make_shared<PlayOptions>();
  Command.add_option("QUEST", options->QuestPath, "The quest map file (.qm)")->required();
  AddSeedOption(
      Command, [options](uint64_t seed) { options->Seed = seed; }, "Seed of the generator");
  Command.add_option("--name", options->Name, "Your name (asked for without it)");
  Command.add_flag("--reading", options->Reading,
                   "The reading view: each move prints only what is new, the chosen answer "
                   "first, so the terminal reads as one story");
  return [options] { return RunPlay(*options); };
}

const CliCommandRegistrar Registrar({"play", "Play a quest in the terminal", DefinePlay});

} // namespace
