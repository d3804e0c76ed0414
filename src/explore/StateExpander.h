#pragma once
// One thread's engine for the search: it plays a command from a state once
// for every outcome class of the draws the command makes (a walk over the
// tree of its draws, each leaf a transition with its probability).
#include <cstdint>
#include <memory>
#include <vector>

#include "formula/OutcomeDraws.h"
#include "play/GameRules.h"

// The hook of a command played for one leaf of its draw tree.
class ExploreDraws final : public DrawHook {
public:
  explicit ExploreDraws(int32_t MaxOutcomes) : Max(MaxOutcomes) {}

  int64_t Take(int64_t N, int64_t Drawn, const DrawClasses& Classes) override;
  bool BranchesOnOutcomes() const override { return true; }
  int32_t ChooseOutcome(const double* Shares, int32_t Count, bool Partial) override;
  void Note(int64_t Raw) override { Raws.push_back(Raw); }

  void Begin() {
    Raws.clear();
    Share = 1;
  }

  DrawOdometer Odometer;
  std::vector<int64_t> Raws; // every draw of the leaf, for `transcript --draws`
  double Share = 1;          // the leaf's probability
  bool Sampled = false;      // some draw had more classes than were explored

private:
  int32_t Max;
};

class StateExpander {
public:
  // A command with more leaves than this is sampled.
  static constexpr uint32_t LeafLimit = 1u << 16;

  StateExpander(std::shared_ptr<const CompiledQuest> Quest, const GameState& Fresh,
                int32_t MaxOutcomes)
      : Rules(std::move(Quest)), New(Fresh), Draws(MaxOutcomes) {}

  // Visit(const GameState& After, double Share, uint32_t Leaf, const
  // std::vector<int64_t>& Draws) for each leaf of the start command, or of
  // answer K from From; Visit returns false to stop the walk.
  template <class Visitor> void Start(Visitor&& Visit) {
    Walk([this] { Try = New; }, [this] { Rules.StartGame(Try, Events); }, Visit);
  }
  template <class Visitor> void Answer(const GameState& From, int32_t K, Visitor&& Visit) {
    Walk([&] { Try = From; }, [this, K] { Rules.ClickAnswer(Try, K, Events); }, Visit);
  }

  bool Sampled() const { return Draws.Sampled; }
  GameRules& Engine() { return Rules; }

private:
  template <class Reset, class Play, class Visitor>
  void Walk(Reset&& ResetGame, Play&& PlayCommand, Visitor& Visit) {
    Draws.Odometer.Restart();
    uint32_t leaf = 0;
    do {
      ResetGame();
      Draws.Begin();
      Try.Random.SetHook(&Draws);
      PlayCommand();
      Try.Random.SetHook(nullptr);
      Events.clear();
      if (!Visit(static_cast<const GameState&>(Try), Draws.Share, leaf, Draws.Raws)) {
        return;
      }
      if (++leaf >= LeafLimit) {
        Draws.Sampled = Draws.Sampled || Draws.Odometer.Advance();
        return;
      }
    } while (Draws.Odometer.Advance());
  }

  GameRules Rules;
  GameState New;
  GameState Try;
  GameEvents Events;
  ExploreDraws Draws;
};
