#pragma once
// What the fuzz targets share: the message texts the quest model takes its
// default texts from, a quiet quest message box, a working folder of their
// own and the split of a formula target's input.
#include <unistd.h>

#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>

#include "app/Headless.h"
#include "formula/CompiledFormula.h"
#include "formula/Formula.h"
#include "formula/SharedRandom.h"
#include "quest/Quest.h"
#include "support/MessageText.h"

// Loads "messages_cfg.txt" from beside the target (the build copies it
// there); without it no quest can be created, so the run stops at once.
inline void InitFuzzMessageTexts() {
  try {
    LoadMessageTexts();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "fuzz target: cannot load the message texts: %s\n", error.what());
    std::exit(1);
  }
}

// A fresh folder becomes the working directory for the files a target
// writes; it is removed when the run ends normally. It is in memory where
// the system offers that, since every save is flushed to the disk.
inline std::string EnterFuzzFolder(const char* prefix) {
  static std::string folder;
  std::error_code error;
  const char* base =
      std::filesystem::is_directory("/dev/shm", error) && ::access("/dev/shm", W_OK) == 0
          ? "/dev/shm/"
          : "/tmp/";
  folder = std::string(base) + prefix + "-XXXXXX";
  if (::mkdtemp(folder.data()) == nullptr || ::chdir(folder.c_str()) != 0) {
    std::perror("fuzz target: working folder");
    std::exit(1);
  }
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  });
  return folder;
}

// Writes a file the code under test then reads. The fixture is made again
// for every input and nothing depends on it surviving a crash, so it takes
// a plain write rather than the flushed, atomic replacing that saves get.
inline void WriteFixtureFile(const std::string& name, const uint8_t* data, size_t size) {
  std::FILE* file = std::fopen(name.c_str(), "wb");
  const bool written = file != nullptr && (size == 0 || std::fwrite(data, 1, size, file) == size);
  if (file == nullptr || std::fclose(file) != 0 || !written) {
    std::perror("fuzz target: fixture file");
    std::exit(1);
  }
}

// A broken invariant the target checks: reported as a crash, with the reason.
[[noreturn]] inline void FuzzFailure(const char* what) {
  std::fprintf(stderr, "fuzz target: %s\n", what);
  std::abort();
}

// A formula target's input: the formula text up to the first NUL byte; the
// bytes after it choose the parameter number N, the generator's seed and the
// 48 parameter values, each from a table of values that tend to break
// arithmetic. Without a NUL, parameter k + 1 has the value k + 1.
struct FormulaInput {
  std::string Text;
  int N = 1;
  uint32_t Seed = 1;
  std::array<int32_t, 48> Values{};
};

inline FormulaInput SplitFormulaInput(const uint8_t* data, size_t size) {
  static constexpr int32_t Interesting[] = {0,       1,       -1,          2,          3,
                                            7,       10,      100,         -100,       1000,
                                            INT_MAX, INT_MIN, INT_MAX - 1, 2000000000, -2000000000};
  constexpr size_t InterestingCount = sizeof(Interesting) / sizeof(Interesting[0]);
  FormulaInput input;
  size_t end = 0;
  while (end < size && data[end] != 0) {
    ++end;
  }
  input.Text.assign(reinterpret_cast<const char*>(data), end);
  const uint8_t* tail = data + end + 1;
  const size_t tailSize = end < size ? size - end - 1 : 0;
  auto tailByte = [&](size_t i) -> uint8_t { return i < tailSize ? tail[i] : 0; };
  input.N = 1 + tailByte(0) % 48;
  input.Seed = static_cast<uint32_t>(tailByte(1)) | static_cast<uint32_t>(tailByte(2)) << 8 |
               static_cast<uint32_t>(tailByte(3)) << 16 | static_cast<uint32_t>(tailByte(4)) << 24;
  for (size_t k = 0; k < input.Values.size(); ++k) {
    const uint8_t choice = tailByte(5 + k);
    input.Values[k] =
        choice == 0 ? static_cast<int32_t>(k) + 1 : Interesting[(choice - 1) % InterestingCount];
  }
  return input;
}

// The compiled form of a formula gives what the text-rewriting evaluator
// gives on Reference (prepared, not yet evaluated): value, flags and the
// generator's state afterwards.
inline void CheckCompiledAgrees(const CompiledFormula& compiled, const Formula& reference,
                                const FormulaInput& input) {
  Formula engine = reference;
  RandomGenerator expected;
  expected.Seed(input.Seed);
  engine.EvaluateFormula(input.Values, expected);
  RandomGenerator actual;
  actual.Seed(input.Seed);
  const FormulaResult result = compiled.Evaluate(input.Values.data(), actual);
  if (result.Value != engine.ResultValue || result.EvalFailed != engine.EvalFailed ||
      result.HasError != engine.HasError || actual.GetState() != expected.GetState()) {
    FuzzFailure("the compiled formula and the text-rewriting evaluator disagree");
  }
}

// Errors of the program itself (a failed look-up, an index out of range)
// that reached a message box of the window, told by the texts the standard
// library and the support library give them.
inline void CheckNoProgramErrorShown(const HeadlessPlatform& platform) {
  static const char* const marks[] = {
      "_M_",           "basic_string", "std::",  "bad_function_call", "bad_alloc", "stoi", "stol",
      "Unknown error", "TBlockParVx",  "TBufVx", "vector::",          "bitset"};
  for (const HeadlessMessage& message : platform.Messages) {
    for (const char* mark : marks) {
      if (message.Text.find(mark) != std::string::npos) {
        std::fprintf(stderr, "message box: %s\n", message.Text.c_str());
        FuzzFailure("an error of the program reached the window");
      }
    }
  }
}
