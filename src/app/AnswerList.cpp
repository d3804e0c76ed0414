#include "play/PlayerWindow.h"
#include "support/CodePage.h"

void PlayerWindow::ClearAnswers() {
  AnswerCount = 0;
  for (int32_t k = 1; k <= MaxAnswers; ++k) {
    AnswerLabels[k]->SetVisible(false);
    AnswerLabels[k]->SetEnabled(true);
  }
  SelectedAnswer = -1;
}

void PlayerWindow::AddAnswer(int32_t PathIndex, const std::u16string& Text, bool Enabled) {
  // Built in a buffer kept between answers: an answer allocates nothing.
  CaptionScratch.assign("- ");
  AppendWideAsAnsi(CaptionScratch, Text);
  AddAnswerCaption(PathIndex, CaptionScratch, Enabled);
}

void PlayerWindow::AddAnswerCaption(int32_t PathIndex, const std::string& Caption, bool Enabled) {
  if (AnswerCount >= MaxAnswers) {
    return;
  }
  for (int32_t k = 1; k <= MaxAnswers; ++k) {
    AnswerLabels[k]->SetVisible(false);
  }
  ++AnswerCount;
  AnswerPath[AnswerCount] = PathIndex;
  Label* added = AnswerLabels[AnswerCount];
  added->SetCaption(Caption);
  added->SetEnabled(Enabled);

  // The answers share the box evenly, each centred in its own slot.
  const int32_t slot = (AnswerBox->Bounds().Height - 10) / AnswerCount;
  for (int32_t k = 1; k <= AnswerCount; ++k) {
    Label* label = AnswerLabels[k];
    label->SetAutoSize(true);
    label->SetCaption(label->Caption()); // measured at its current width
    label->SetAutoSize(false);
    label->SetWidth(707);
    const int32_t height = label->Bounds().Height;
    label->SetTop(slot * (k - 1) + 9 + (slot - height) / 2);
    label->SetVisible(true);
  }
  // A lone answer with nothing selected ("Далее", a closing answer) is the
  // one Enter takes, so it is drawn highlighted wherever the highlight was.
  if (AnswerCount == 1 && SelectedAnswer < 1 && Enabled && HighlightedAnswer != 1) {
    DrawHighlight(1);
    HighlightedAnswer = 1;
  }
}

void PlayerWindow::UpdateHighlight() {
  if (SelectedAnswer != HighlightedAnswer) {
    DrawHighlight(SelectedAnswer);
  }
  HighlightedAnswer = SelectedAnswer;
}

void PlayerWindow::DrawHighlight(int32_t Answer) {
  for (int32_t k = 1; k <= MaxAnswers; ++k) {
    TextFont font = AnswerLabels[k]->Font();
    font.Color = BlackColor;
    font.Underline = false;
    font.Bold = false;
    AnswerLabels[k]->SetFont(font);
  }
  if (Answer >= 1 && Answer <= MaxAnswers) {
    TextFont font = AnswerLabels[Answer]->Font();
    font.Color = NavyColor;
    font.Underline = true;
    AnswerLabels[Answer]->SetFont(font);
  }
}

void PlayerWindow::AnswerLabelClick(int32_t K) {
  // A step back returns to the screen as it was before this click, the
  // highlight where it stood included.
  if (PendingAction == TPendingKind::TakeAnswer && GameOfLoadedQuest && KeepPlayerRecords) {
    ScreenBeforeAnswer = std::make_unique<TGameScreen>(CaptureScreen());
  }
  SelectedAnswer = K;
  UpdateHighlight();
  ProcessAction();
}

void PlayerWindow::AnswerLabelMouseMove(int32_t K) {
  SelectedAnswer = K;
  UpdateHighlight();
}
