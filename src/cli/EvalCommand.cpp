// rozez-quest eval: what the formula engine makes of one formula, as one
// JSON line: the coded text, the flags and the results of K evaluations.
#include <array>
#include <charconv>
#include <cstdio>
#include <iostream>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "cli/Command.h"
#include "formula/CalcParseClass.h"
#include "formula/SharedRandom.h"

namespace {

const char* const EvalUsage =
    "eval (--prepare N | --encode) [--values v1,v2,...] [--seed S] [--repeat K] [--] FORMULA";

constexpr int64_t MaxRepeat = 1000000;

template <typename T> std::optional<T> ParseWhole(const std::string& text) {
  T value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
    return std::nullopt;
  }
  return value;
}

std::optional<std::array<int32_t, TCalcParse::ParameterCount>>
ParseValues(const std::string& text) {
  std::array<int32_t, TCalcParse::ParameterCount> values{};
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

int Fail(const std::string& message) {
  std::fprintf(stderr, "rozez-quest eval: %s\nusage: rozez-quest %s\n", message.c_str(), EvalUsage);
  return 2;
}

int RunEval(const std::vector<std::string>& Args) {
  std::optional<int> prepareParameter;
  bool encode = false;
  std::array<int32_t, TCalcParse::ParameterCount> values{};
  uint64_t seed = 0;
  int64_t repeat = 1;
  std::optional<std::string> formula;

  for (size_t i = 0; i < Args.size(); ++i) {
    const std::string& arg = Args[i];
    const bool hasNext = i + 1 < Args.size();
    if (arg == "--") {
      if (!hasNext || i + 2 != Args.size() || formula) {
        return Fail("exactly one FORMULA must follow --");
      }
      formula = Args[++i];
    } else if (arg == "--encode") {
      encode = true;
    } else if (arg == "--prepare" || arg == "--values" || arg == "--seed" || arg == "--repeat") {
      if (!hasNext) {
        return Fail(arg + " needs a value");
      }
      const std::string& value = Args[++i];
      if (arg == "--prepare") {
        prepareParameter = ParseWhole<int>(value);
        if (!prepareParameter || *prepareParameter < 1 ||
            *prepareParameter > TCalcParse::ParameterCount) {
          return Fail("--prepare takes a parameter number 1..48, not '" + value + "'");
        }
      } else if (arg == "--values") {
        const auto parsed = ParseValues(value);
        if (!parsed) {
          return Fail("--values takes up to 48 comma-separated 32-bit integers, not '" + value +
                      "'");
        }
        values = *parsed;
      } else if (arg == "--seed") {
        const auto parsed = ParseWhole<int64_t>(value);
        const auto unsignedSeed = ParseWhole<uint64_t>(value);
        if (!parsed && !unsignedSeed) {
          return Fail("--seed takes an integer, not '" + value + "'");
        }
        seed = unsignedSeed ? *unsignedSeed : static_cast<uint64_t>(*parsed);
      } else {
        const auto parsed = ParseWhole<int64_t>(value);
        if (!parsed || *parsed < 0 || *parsed > MaxRepeat) {
          return Fail("--repeat takes a count 0.." + std::to_string(MaxRepeat) + ", not '" + value +
                      "'");
        }
        repeat = *parsed;
      }
    } else if (arg.size() > 1 && arg[0] == '-' && arg[1] == '-') {
      return Fail("unknown option " + arg);
    } else {
      if (formula) {
        return Fail("more than one FORMULA; quote it as one argument");
      }
      formula = arg;
    }
  }
  if (encode == prepareParameter.has_value()) {
    return Fail("give exactly one of --prepare N and --encode");
  }
  if (!formula) {
    return Fail("no FORMULA");
  }

  TCalcParse engine;
  if (encode) {
    engine.PreparedText = TCalcParse::EncodeFormula(*formula);
  } else {
    engine.PrepareFormula(*formula, *prepareParameter);
  }
  CurrentRandom().Seed(seed);
  nlohmann::ordered_json results = nlohmann::ordered_json::array();
  for (int64_t k = 0; k < repeat; ++k) {
    if (!engine.HasError && !engine.IsTrivial) {
      engine.EvaluateFormula(values);
    }
    results.push_back(engine.ResultValue);
  }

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
  return 0;
}

TCliCommandRegistrar registrar({"eval", EvalUsage, &RunEval});

} // namespace
