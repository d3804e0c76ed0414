// Compiled formulas are evaluated at every probe of every path: once the
// work space of the largest formula is in place, an evaluation allocates
// nothing. Every allocation of this test program is counted here.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "formula/CompiledFormula.h"
#include "formula/SharedRandom.h"

TEST(CompiledFormulaAllocation, EvaluationAllocatesNothingOnceWarm) {
  // Everyday formulas, one with more operands and intervals than fit the
  // on-stack work space, and failures of both kinds.
  std::string large = "[p1]";
  for (int i = 0; i < 40; ++i) {
    large += " or [1..3;5]";
  }
  const std::vector<CompiledFormula> formulas = {
      CompiledFormula::Encode("[p1]>3 and [p2]<=[p5]"),
      CompiledFormula::Encode("[p3]+[2..5]"),
      CompiledFormula::Prepare("[p1] mod 3 + 1", 1),
      CompiledFormula::Encode("[p4] in [1..5;8;10..12]"),
      CompiledFormula::Prepare("[1..3] and [7..9] to [p2]", 1),
      CompiledFormula::Encode("[p2]*0.75 + [p8]/3 - 1"),
      CompiledFormula::Encode(large),
      CompiledFormula::Encode("99999999999999999999 div 1"),
      CompiledFormula::Encode("[p1]+x"),
  };
  for (const CompiledFormula& formula : formulas) {
    ASSERT_TRUE(formula.IsCompiled()) << formula.PreparedText();
  }
  int32_t values[48] = {3, 4, -7, 10, 0, 1, 250, 99};
  RandomGenerator random;
  random.Seed(3);
  for (const CompiledFormula& formula : formulas) {
    formula.Evaluate(values, random);
  }

  const long before = Allocations.load();
  long sum = 0;
  for (int round = 0; round < 100; ++round) {
    values[0] = round - 50;
    for (const CompiledFormula& formula : formulas) {
      sum += formula.Evaluate(values, random).Value;
    }
  }
  EXPECT_EQ(Allocations.load() - before, 0) << sum;
}
