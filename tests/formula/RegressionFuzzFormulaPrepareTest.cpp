// Inputs the fuzzer found that broke the full rewriting, kept so that the
// faults stay fixed.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "formula/Formula.h"

namespace {

std::string Repeated(const std::string& piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) {
    text += piece;
  }
  return text;
}

// A piece shorter than the length from which its pairs are counted grew
// past that length as the implicit products were written out, and the
// operator-pair test then read the counts that were never made.
TEST(RegressionFuzzFormulaPrepare, PieceGrowingPastTheCountedLengthIsRewrittenWhole) {
  struct Case {
    std::string Text;
    int32_t Result;
  };
  const Case cases[] = {
      {Repeated("(1)", 80), 1},         // 240 characters, 319 with the products
      {"(2)" + Repeated("(1)", 85), 2}, // counted from the start
      {Repeated("1(1)", 60), 1},
  };
  const std::array<int32_t, 48> values{};
  for (const Case& c : cases) {
    Formula engine;
    engine.PrepareFormula(c.Text, 1);
    ASSERT_FALSE(engine.HasError) << c.Text;
    engine.EvaluateFormula(values);
    EXPECT_EQ(engine.ResultValue, c.Result) << c.Text;
  }
}

} // namespace
