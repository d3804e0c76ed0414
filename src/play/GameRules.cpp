/*
 * Runs the start and click commands of a game: each builds a short-lived Turn over the compiled
 * quest, the game and the reused buffers, lets it run until it ends or waits, then gives back
 * oversized storage. What must outlast the command, a suspended turn included, therefore lives in
 * the GameState. The highlight helpers work on the game alone and share CanTakeAnswer as their one
 * test.
 */
#include "play/GameRules.h"

#include <algorithm>

#include "formula/Range.h"
#include "play/Turn.h"
#include "quest/Quest.h"

GameRules::GameRules(std::shared_ptr<const CompiledQuest> Quest)
    : Prepared(std::move(Quest)), Buffers(std::make_unique<RuleScratch>()) {}

GameRules::~GameRules() = default;

namespace {

template <typename Buffer> void ReleaseIfLarge(Buffer& Storage, size_t Limit) {
  if (Storage.capacity() > Limit) {
    // Swapping with an empty temporary frees the storage, where clear() would keep the capacity.
    // The contents go too, so only buffers whose text is finished with may come here.
    Buffer().swap(Storage);
  }
}

} // namespace

void RuleScratch::ReleaseLarge(GameState& Game) {
  for (std::u16string* buffer :
       {&TagScratch, &BraceScratch, &ShownScratch, &ResultScratch, &ComposeScratch, &WaitingText}) {
    ReleaseIfLarge(*buffer, KeptUnits);
  }
  ReleaseIfLarge(ItemScratch, KeptUnits);
  ReleaseIfLarge(ColorSpans, KeptUnits / 16);
  // While the composed text is not shown, ComposedText() still reads ComposedStory, so it must be
  // kept.
  if (Game.ComposedIsShown) {
    ReleaseIfLarge(Game.ComposedStory, KeptUnits); // spare storage only
  }
}

void GameRules::StartGame(GameState& Game, GameEvents& Events) {
  Turn(*Prepared, Game, *Buffers, Events).StartGame();
  Buffers->ReleaseLarge(Game);
}

void GameRules::ClickAnswer(GameState& Game, int32_t K, GameEvents& Events) {
  Turn turn(*Prepared, Game, *Buffers, Events);
  // A step back returns to the screen as it was before this click, the
  // highlight where it stood included.
  if (Game.PendingAction == PendingKind::TakeAnswer && Game.Active && Game.KeepPlayerRecords) {
    Game.ScreenBeforeAnswer = turn.CaptureScreen();
  }
  // Set after the capture above, and before ProcessAction, whose TakePath looks up the path by
  // SelectedAnswer.
  Game.SelectedAnswer = K;
  turn.UpdateHighlight();
  turn.ProcessAction();
  Buffers->ReleaseLarge(Game);
}

void GameRules::PointAtAnswer(GameState& Game, int32_t K) const {
  Game.SelectedAnswer = K;
  Game.HighlightedAnswer = K;
}

bool GameRules::CanTakeAnswer(const GameState& Game, int32_t K) {
  // Slot 0 is unused, and the cap at MaxAnswers keeps the index inside Answers.
  return K >= 1 && K <= std::min(Game.AnswerCount, MaxAnswers) && Game.Answers[K].Enabled;
}

void GameRules::KeepHighlightTakeable(GameState& Game) const {
  if (CanTakeAnswer(Game, Game.HighlightedAnswer)) {
    return;
  }
  int32_t first = -1;
  for (int32_t k = 1; k <= std::min(Game.AnswerCount, MaxAnswers); ++k) {
    if (CanTakeAnswer(Game, k)) {
      first = k;
      break;
    }
  }
  // With nothing takeable, first is -1 and clears a highlight still standing; if none stood, the
  // selection is left alone.
  if (first > 0 || Game.HighlightedAnswer > 0) {
    PointAtAnswer(Game, first);
  }
}

int32_t GameRules::AnswerAfterStep(const GameState& Game, int32_t Step) {
  const int32_t count = std::min(Game.AnswerCount, MaxAnswers);
  if (count <= 0 || Step == 0) {
    return 0;
  }
  Step = Step > 0 ? 1 : -1;
  const int32_t highlighted = Game.HighlightedAnswer;
  // Starts one place outside the list when nothing usable is highlighted: with 3 answers, up
  // starts at 4 and tries 3 first.
  int32_t k = CanTakeAnswer(Game, highlighted) ? highlighted : (Step > 0 ? 0 : count + 1);
  // After count tries the search is back where it began, so a sole takeable answer returns itself.
  for (int32_t tried = 0; tried < count; ++tried) {
    k += Step;
    if (k > count) {
      k = 1;
    } else if (k < 1) {
      k = count;
    }
    if (CanTakeAnswer(Game, k)) {
      return k;
    }
  }
  return 0;
}

std::u16string GameRules::SubstituteTags(const GameState& Game, const std::u16string& Text,
                                         bool Colour) const {
  std::u16string out;
  SubstituteQuestTags(Model(), Game, Text, Colour, out);
  return out;
}

int32_t PathPassCount(const CompiledQuest& Quest, const GameState& Game, int32_t LocationIndex,
                      int32_t PathIndex) {
  // The range test comes first, so FromIndex never sees an index outside 1..size.
  if (PathIndex < 1 || PathIndex > static_cast<int32_t>(Game.Passes.size()) ||
      LocationIndex != Quest.FromIndex(PathIndex)) {
    return 0;
  }
  return Game.Passes[PathIndex - 1];
}

FormulaResult Turn::EvaluateFormula(const CompiledFormula& Prepared, const int32_t* Values) {
  return Prepared.Evaluate(Values, G.Random);
}

Real Turn::DrawFrom(const Range& FromRange) {
  return FromRange.RandomValue(G.Random);
}

int32_t Turn::LocationIndexOf(int32_t Number) {
  if (const int32_t index = Compiled.LocationIndex(Number)) {
    return index;
  }
  const int32_t index = Model.FindLocationIndex(Number);
  // The message is reported here; callers only test for 0.
  if (index == 0) {
    Message("Cannot find Location by Location Number - error");
  }
  return index;
}

const std::vector<int32_t>& Turn::PathsFrom(int32_t Number) const {
  return Compiled.PathsFrom(Number);
}
