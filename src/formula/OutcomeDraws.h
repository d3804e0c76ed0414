#pragma once
// What a search over every outcome of the rules' draws needs from the
// formula layer: a walk over every combination of choices of a run of
// draws, the outcome classes of one draw, and a formula evaluated as one
// draw whose outcomes are its distinct results.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "formula/CompiledFormula.h"
#include "formula/SharedRandom.h"

// Walks every combination of the choices a run makes, depth first: the
// next run repeats the choices of the last one up to its last choice not
// yet at its end, takes the next one there and the first one after it. Runs
// must be deterministic given their choices.
class DrawOdometer {
public:
  // The choice among Count at the run's next choice.
  int32_t Choose(int32_t Count) {
    if (At < Choices.size()) {
      return Choices[At++].Taken;
    }
    Choices.push_back({0, Count});
    ++At;
    return 0;
  }
  // Ready for the next run; false when every combination has run.
  bool Advance() {
    while (!Choices.empty() && Choices.back().Taken + 1 >= Choices.back().Count) {
      Choices.pop_back();
    }
    At = 0;
    if (Choices.empty()) {
      return false;
    }
    ++Choices.back().Taken;
    return true;
  }
  void Restart() {
    Choices.clear();
    At = 0;
  }
  // The choices of the run so far: the index among Count at each.
  struct Choice {
    int32_t Taken;
    int32_t Count;
  };
  const std::vector<Choice>& Taken() const { return Choices; }

private:
  std::vector<Choice> Choices;
  size_t At = 0;
};

// The outcome classes of one draw of N values as its site gave them.
struct DrawClassList {
  DrawClassList(int64_t N, const DrawClasses& Classes) : Size(N), Of(Classes) {}
  int64_t Count() const { return Of.Starts != nullptr ? Of.Count : Size; }
  int64_t Start(int64_t K) const { return Of.Starts != nullptr ? Of.Starts[K] : K; }
  int64_t End(int64_t K) const {
    if (Of.Starts == nullptr) {
      return K + 1;
    }
    return K + 1 < Of.Count ? Of.Starts[K + 1] : Size;
  }
  double Share(int64_t K) const { return double(End(K) - Start(K)) / double(Size); }
  // The class of the Index-th of Chosen classes explored out of Count():
  // all of them when there are no more than Chosen, else the smallest, the
  // largest and evenly spaced ones between.
  int64_t Sampled(int32_t Index, int32_t Chosen) const {
    const int64_t count = Count();
    if (count <= Chosen) {
      return Index;
    }
    if (Chosen <= 1) {
      return 0;
    }
    return static_cast<int64_t>(
        (static_cast<unsigned __int128>(Index) * (count - 1) + (Chosen - 1) / 2) / (Chosen - 1));
  }

  int64_t Size;
  DrawClasses Of;
};

// Formula evaluated under a hook that branches on outcomes: every
// combination of its own draws is evaluated (it reads only Values), the
// distinct results are the outcomes Brancher chooses among, and the raw
// draws of the result chosen are noted to it.
FormulaResult EvaluateByOutcome(const CompiledFormula& Formula, const int32_t* Values,
                                RandomGenerator& Random, DrawHook& Brancher);
