// Drawing the game's screen on the controls: the story box, the panel,
// the answer labels and the highlight, each only when it changed.
#include <algorithm>

#include "app/PlayerWindow.h"
#include "support/CodePage.h"

void PlayerWindow::Render() {
  if (State.StoryVersion != DrawnStoryVersion) {
    DrawStory(State.ShownStory, State.StoryColoured);
    DrawnStoryVersion = State.StoryVersion;
  }
  if (ParameterPanel->Caption() != State.Panel) {
    ParameterPanel->SetCaption(State.Panel);
  }
  DrawAnswers();
  if (State.HighlightedAnswer != DrawnHighlight) {
    DrawHighlight(State.HighlightedAnswer);
    DrawnHighlight = State.HighlightedAnswer;
  }
  // Shown from the first step a game records on; never hidden again.
  if (State.StepsRecorded != DrawnStepsRecorded) {
    DrawnStepsRecorded = State.StepsRecorded;
    BackButton->SetVisible(true);
  }
  if (BackButton->Enabled() != State.CanStepBack()) {
    BackButton->SetEnabled(State.CanStepBack());
  }
}

void PlayerWindow::SetStoryText(const std::u16string& Text) {
  State.SetStoryText(Text);
  Render();
}

// The box as the coloured display leaves it: black all over, then the blue
// spans in order.
void PlayerWindow::DrawStory(const StoryText& Story, bool Coloured) {
  StoryBox->SetText(Story.Text);
  if (!Coloured) {
    return;
  }
  StoryBox->SelectAll();
  StoryBox->SetSelectionColor(BlackColor);
  StoryBox->ClearSelection();
  for (const auto& [start, length] : Story.Blue) {
    StoryBox->Select(start - 1, length);
    StoryBox->SetSelectionColor(BlueColor);
  }
  StoryBox->ClearSelection();
  StoryBox->SetTypingColor(BlackColor);
}

void PlayerWindow::DrawAnswers() {
  const int32_t count = std::clamp(State.AnswerCount, 0, MaxAnswers);
  if (AnswersDrawn && DrawnAnswerCount == count &&
      std::equal(DrawnAnswers.begin() + 1, DrawnAnswers.begin() + 1 + count,
                 State.Answers.begin() + 1)) {
    return;
  }
  AnswersDrawn = true;
  DrawnAnswerCount = count;
  // Assigned in place: the captions keep their storage from click to click.
  for (int32_t k = 1; k <= count; ++k) {
    DrawnAnswers[k] = State.Answers[k];
  }
  for (int32_t k = 1; k <= MaxAnswers; ++k) {
    AnswerLabels[k]->SetVisible(false);
    AnswerLabels[k]->SetEnabled(true);
  }
  for (int32_t k = 1; k <= count; ++k) {
    AddAnswerLabel(k, DrawnAnswers[k]);
  }
}

void PlayerWindow::AddAnswerLabel(int32_t Count, const ShownAnswer& Answer) {
  Label* added = AnswerLabels[Count];
  added->SetCaption(Answer.Caption);
  added->SetEnabled(Answer.Enabled);

  // The answers share the box evenly, each centred in its own slot.
  const int32_t slot = (AnswerBox->Bounds().Height - 10) / Count;
  for (int32_t k = 1; k <= Count; ++k) {
    Label* label = AnswerLabels[k];
    label->SetAutoSize(true);
    label->SetCaption(label->Caption()); // measured at its current width
    label->SetAutoSize(false);
    label->SetWidth(707);
    const int32_t height = label->Bounds().Height;
    label->SetTop(slot * (k - 1) + 9 + (slot - height) / 2);
    label->SetVisible(true);
  }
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
