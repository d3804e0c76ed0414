// The answers on the screen and the highlight among them; the window draws
// them from the game after each command.
#include "play/Turn.h"
#include "support/CodePage.h"

void Turn::ClearAnswers() {
  G.AnswerCount = 0;
  G.SelectedAnswer = -1;
}

void Turn::AddAnswer(int32_t PathIndex, const std::u16string& Text, bool Enabled) {
  // Built in a buffer kept between answers: an answer allocates nothing.
  S.CaptionScratch.assign("- ");
  AppendWideAsAnsi(S.CaptionScratch, Text);
  AddAnswerCaption(PathIndex, S.CaptionScratch, Enabled);
}

void Turn::AddAnswerCaption(int32_t PathIndex, const std::string& Caption, bool Enabled) {
  if (G.AnswerCount >= MaxAnswers) {
    return;
  }
  ++G.AnswerCount;
  G.AnswerPath[G.AnswerCount] = PathIndex;
  ShownAnswer& added = G.Answers[G.AnswerCount];
  added.PathIndex = PathIndex;
  added.Caption.assign(Caption);
  added.Enabled = Enabled;
  // A lone answer with nothing selected ("Далее", a closing answer) is the
  // one Enter takes, so it is drawn highlighted wherever the highlight was.
  if (G.AnswerCount == 1 && G.SelectedAnswer < 1 && Enabled && G.HighlightedAnswer != 1) {
    G.HighlightedAnswer = 1;
  }
}

void Turn::UpdateHighlight() {
  G.HighlightedAnswer = G.SelectedAnswer;
}

void Turn::SelectFirstAnswer() {
  G.SelectedAnswer = G.AnswerCount >= 1 ? 1 : -1;
  UpdateHighlight();
}
