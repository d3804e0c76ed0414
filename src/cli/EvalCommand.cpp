// rozez-quest eval: what the formula engine makes of one formula, as one
// JSON line: the coded text, the flags and the results of K evaluations.
// With --formulas FILE, the same for every line of the file, as many runs
// of eval would print it (one process, for comparing builds fast).
#include <array>
#include <charconv>
#include <cstdio>
#include <iostream>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "cli/Arguments.h"
#include "cli/Command.h"
#include "formula/Formula.h"
#include "formula/SharedRandom.h"
#include "support/Exception.h"
#include "support/FileSystem.h"

namespace {

constexpr int64_t MaxRepeat = 1000000;

// Reads the whole text as one decimal number of type T, or gives nothing. from_chars takes a
// leading minus but no plus and no blanks, and it stops at the first character it cannot use, so
// "12x" is caught by comparing end with the end of the text. A number too large for T comes back
// as an error.
template <typename T> std::optional<T> ParseWhole(const std::string& text) {
  T value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
    return std::nullopt;
  }
  return value;
}

// Splits the text at its commas; values not given stay 0, so "5,-3" yields 5, -3 and zeros after
// them. Empty text yields all zeros, but an empty item does not pass ParseWhole, so "1,,3" and
// "1," are refused.
std::optional<std::array<int32_t, Formula::ParameterCount>> ParseValues(const std::string& text) {
  std::array<int32_t, Formula::ParameterCount> values{};
  if (text.empty()) {
    return values;
  }
  size_t index = 0;
  size_t start = 0;
  while (true) {
    const size_t comma = text.find(',', start);
    const std::string item =
        text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    const std::optional<int32_t> value = ParseWhole<int32_t>(item);
    // The index is tested before the store below, so one value too many refuses the whole text and
    // nothing is written past the array.
    if (!value || index >= values.size()) {
      return std::nullopt;
    }
    values[index++] = *value;
    if (comma == std::string::npos) {
      return values;
    }
    start = comma + 1;
  }
}

// What the option callbacks fill in and RunEval reads. After a successful parse exactly one of
// Encode and PrepareParameter is set, and at least one of Expression and FormulasFile.
struct EvalOptions {
  std::optional<int> PrepareParameter;
  bool Encode = false;
  std::array<int32_t, Formula::ParameterCount> Values{};
  uint64_t Seed = 0;
  int64_t Repeat = 1;
  std::optional<std::string> Expression;
  std::optional<std::string> FormulasFile;
};

// Why a formula is refused before it is looked at; empty when it is not.
std::string LengthProblem(const std::string& Formula) {
  const size_t length = FormulaLength(Formula);
  return length > MaxFormulaLength
             ? "the formula is " + std::to_string(length) + " characters long, more than " +
                   std::to_string(MaxFormulaLength)
             : std::string();
}

// A check that gives Problem(text) unless Accept(text) holds.
template <typename Accept, typename Problem>
CLI::Validator Checked(const char* Name, Accept accept, Problem problem) {
  // CLI11 takes an empty string from a validator as acceptance and any other as the error to show.
  return CLI::Validator(
      [accept, problem](std::string& text) { return accept(text) ? std::string() : problem(text); },
      Name);
}

// Prints one formula as one line. The engine is new and the generator is seeded again on each
// call, so a line of a formulas file does not depend on the lines before it.
void PrintEvaluation(const EvalOptions& Options, const std::string& Expression) {
  Formula engine;
  if (Options.Encode) {
    engine.PreparedText = Formula::EncodeFormula(Expression);
  } else {
    // PrepareParameter has a value here because the parse callback in DefineEval refuses a command
    // line with neither option.
    engine.PrepareFormula(Expression, *Options.PrepareParameter);
  }
  // Seeded once per formula and not inside the loop: the evaluations carry on one sequence, so a
  // formula that draws can give different results in one list.
  CurrentRandom().Seed(Options.Seed);
  nlohmann::ordered_json results = nlohmann::ordered_json::array();
  for (int64_t k = 0; k < Options.Repeat; ++k) {
    // When preparing already settled the matter, by an error or a trivial formula, nothing is
    // evaluated and the ResultValue at hand is repeated. The list still has Repeat entries; with
    // --repeat 0 it is empty.
    if (!engine.HasError && !engine.IsTrivial) {
      engine.EvaluateFormula(Options.Values);
    }
    results.push_back(engine.ResultValue);
  }

  // Filled after the loop, so the flags show the state after the last evaluation. ordered_json
  // prints the keys in the order they are added here.
  nlohmann::ordered_json output;
  output["prepared"] = engine.PreparedText;
  output["flags"] = {{"IsTrivial", engine.IsTrivial},
                     {"TextAltered", engine.TextAltered},
                     {"UnbalancedBrackets", engine.UnbalancedBrackets},
                     {"BadNumber", engine.BadNumber},
                     {"BadParameter", engine.BadParameter},
                     {"BadRange", engine.BadRange},
                     {"HasError", engine.HasError},
                     {"EvalFailed", engine.EvalFailed}};
  output["results"] = std::move(results);
  // A formula is any byte string; bytes that are no UTF-8 are shown as U+FFFD.
  std::cout << output.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace)
            << '\n';
}

// The lines of the file, each a formula byte for byte (the line feed ends
// it; a last line needs none).
std::vector<std::string> FormulaLines(const std::string& FileName) {
  const std::vector<uint8_t> bytes = ReadWholeFile(FileName);
  std::vector<std::string> lines;
  size_t start = 0;
  // "a\n\nb" gives "a", "" and "b"; a line feed at the very end adds no empty line, and an empty
  // file gives no lines. A carriage return stays part of its formula.
  while (start < bytes.size()) {
    size_t end = start;
    while (end < bytes.size() && bytes[end] != '\n') {
      ++end;
    }
    lines.emplace_back(bytes.begin() + static_cast<std::ptrdiff_t>(start),
                       bytes.begin() + static_cast<std::ptrdiff_t>(end));
    // Without a final line feed this goes one past the size, which still ends the outer loop.
    start = end + 1;
  }
  return lines;
}

// Gives the exit status: 1 when the file cannot be read or a line is too long, otherwise 0. An
// error found in a formula itself is part of the printed flags and does not change the status.
int RunEval(const EvalOptions& Options) {
  if (!Options.FormulasFile) {
    PrintEvaluation(Options, *Options.Expression);
    return 0;
  }
  std::vector<std::string> formulas;
  try {
    formulas = FormulaLines(*Options.FormulasFile);
  } catch (const Exception& error) {
    std::fprintf(stderr, "rozez-quest eval: %s\n", error.what());
    return 1;
  }
  // Every line is held to the bound before the first is shown.
  for (size_t line = 0; line < formulas.size(); ++line) {
    if (const std::string problem = LengthProblem(formulas[line]); !problem.empty()) {
      std::fprintf(stderr, "rozez-quest eval: %s, line %zu: %s\n", Options.FormulasFile->c_str(),
                   line + 1, problem.c_str());
      return 1;
    }
  }
  for (const std::string& formula : formulas) {
    PrintEvaluation(Options, formula);
  }
  return 0;
}

// The options live in a shared_ptr that the callbacks and the returned function copy. add_flag and
// add_option keep references into the object, so it has to outlive this call, and the returned
// function sees what the parse stored.
std::function<int()> DefineEval(CLI::App& Command) {
  auto options = std::make_shared<EvalOptions>();
  CLI::Option* prepare =
      Command
          .add_option_function<std::string>(
              "--prepare",
              [options](const std::string& text) {
                options->PrepareParameter = ParseWhole<int>(text);
              },
              "Prepare as text choices and {...} inserts are; N names the parameter that a "
              "formula with nothing left stands for")
          ->type_name("N")
          ->check(Checked(
              "",
              [](const std::string& text) {
                const std::optional<int> n = ParseWhole<int>(text);
                return n && *n >= 1 && *n <= Formula::ParameterCount;
              },
              [](const std::string& text) {
                return "a parameter number 1..48 is needed, not '" + text + "'";
              }));
  CLI::Option* encode = Command.add_flag("--encode", options->Encode,
                                         "Encode the lighter way path conditions and changes are");
  // Refuses both options together; the callback at the end also catches the case of neither.
  prepare->excludes(encode);
  Command
      .add_option_function<std::string>(
          "--values", [options](const std::string& text) { options->Values = *ParseValues(text); },
          "Parameters 1, 2, ... (missing ones are 0)")
      ->type_name("v1,v2,...")
      ->check(Checked(
          "", [](const std::string& text) { return ParseValues(text).has_value(); },
          [](const std::string& text) {
            return "up to 48 comma-separated 32-bit integers are needed, not '" + text + "'";
          }));
  AddSeedOption(
      Command, [options](uint64_t seed) { options->Seed = seed; },
      "Seed of the generator (default 0)");
  Command
      .add_option_function<std::string>(
          "--repeat",
          [options](const std::string& text) { options->Repeat = *ParseWhole<int64_t>(text); },
          "Evaluate K times (default 1)")
      ->type_name("K")
      ->check(Checked(
          "",
          [](const std::string& text) {
            const std::optional<int64_t> k = ParseWhole<int64_t>(text);
            return k && *k >= 0 && *k <= MaxRepeat;
          },
          [](const std::string& text) {
            return "a count 0.." + std::to_string(MaxRepeat) + " is needed, not '" + text + "'";
          }));
  // The length check covers a formula on the command line; lines from --formulas are held to the
  // same bound in RunEval.
  CLI::Option* formula =
      Command
          .add_option("FORMULA", options->Expression,
                      "The formula; put it after -- when it begins with a hyphen")
          ->check(CLI::Validator([](std::string& text) { return LengthProblem(text); }, ""));
  Command
      .add_option("--formulas", options->FormulasFile,
                  "Each line of FILE is a formula, shown on a line of its own")
      ->type_name("FILE")
      ->excludes(formula);
  // Runs after the options are read. The two sides are equal when both options or neither are
  // given: with neither, false == false and the error is thrown.
  Command.callback([options] {
    if (options->Encode == options->PrepareParameter.has_value()) {
      throw CLI::ValidationError("give exactly one of --prepare N and --encode");
    }
    if (!options->Expression && !options->FormulasFile) {
      throw CLI::ValidationError("give a FORMULA or --formulas FILE");
    }
  });
  return [options] { return RunEval(*options); };
}

// The constructor adds the command to CliCommands() during static initialization, so nothing has
// to call into this file by name.
CliCommandRegistrar registrar({"eval", "Show what the player makes of a formula", DefineEval});

} // namespace
