// The commands that set a game up around its start: what a front end did
// by hand before it handed the game to StartGame.
#include "play/GameRules.h"
#include "quest/Quest.h"

void GameRules::HookDraws(GameState& Game, DrawHook* Hook) const {
  Game.Random.SetHook(Hook);
}

void GameRules::SeedGame(GameState& Game, uint64_t Seed) const {
  Game.Random.Seed(Seed);
}

void GameRules::ClearScreen(GameState& Game) const {
  Game.Panel.clear();
  Game.AnswerCount = 0;
  Game.SelectedAnswer = -1;
  Game.Days = 0;
}

void GameRules::ClearPanel(GameState& Game) const {
  Game.Panel.clear();
}

void GameRules::ShowNotice(GameState& Game, std::u16string_view Text) const {
  Game.SetStoryText(Text);
}

void GameRules::ForgetGame(GameState& Game) const {
  DropWaitingTurn(Game);
  Game.Active = false;
  Game.GameOver = false;
  ForgetSteps(Game);
  // The texts chosen point into the quest that is being replaced.
  Game.CurrentText.clear();
  Game.StoryLog.clear();
  Game.PanelMemo = {};
  Game.AnswerCount = 0;
  Game.SelectedAnswer = -1;
}

std::u16string GameRules::BeginNewGame(GameState& Game, std::u16string_view PlayerName) const {
  Game.Days = 0;
  Game.Ranger = PlayerName.empty() ? Model().Ranger.Text : std::u16string(PlayerName);
  Game.Active = false; // until the start has set the new game up
  Game.PanelMemo.Valid = false;
  Game.QuestDescription = SubstituteTags(Game, Model().QuestDescription.Text, false);
  return Game.QuestDescription;
}
