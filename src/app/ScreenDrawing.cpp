// Drawing the game's screen on the controls: the story box, the panel,
// the answer labels and the highlight, each only when it changed.
#include <algorithm>

#include "app/PlayerWindow.h"
#include "support/CodePage.h"

void PlayerWindow::Render() {
  const bool storyChanged = State.StoryVersion != DrawnStoryVersion || ViewSwitched;
  if (Reading && (storyChanged || State.StoryLog.size() != ReadingLogSize)) {
    DrawReadingStory(ViewSwitched);
  } else if (!Reading && storyChanged) {
    DrawStory(State.ShownStory, State.StoryColoured);
  }
  DrawnStoryVersion = State.StoryVersion;
  ViewSwitched = false;
  if (Parts.ParameterPanel->Caption() != State.Panel) {
    Parts.ParameterPanel->SetCaption(State.Panel);
  }
  DrawAnswers();
  Session.Rules().KeepHighlightTakeable(State);
  if (State.HighlightedAnswer != DrawnHighlight) {
    DrawHighlight(State.HighlightedAnswer);
    DrawnHighlight = State.HighlightedAnswer;
    if (OnHighlightChanged) {
      OnHighlightChanged();
    }
  }
  // Shown once a game has taken a path (one restored from a file too), so
  // that it stays where it is; never hidden again.
  if (!Parts.BackButton->Visible() && State.Active &&
      (State.TopHistoryRow >= 0 || State.CanStepBack())) {
    Parts.BackButton->SetVisible(true);
  }
  if (Parts.BackButton->Enabled() != State.CanStepBack()) {
    Parts.BackButton->SetEnabled(State.CanStepBack());
  }
}

bool PlayerWindow::CanTakeAnswer(int32_t K) const {
  return GameRules::CanTakeAnswer(State, K);
}

void PlayerWindow::SetStoryText(const std::u16string& Text) {
  Session.Rules().ShowNotice(State, Text);
  Render();
}

// The box as the coloured display leaves it: black all over, then the blue
// spans in order.
void PlayerWindow::DrawStory(const StoryText& Story, bool Coloured) {
  Parts.StoryBox->SetText(Story.Text);
  if (!Coloured) {
    return;
  }
  Parts.StoryBox->SelectAll();
  Parts.StoryBox->SetSelectionColor(BlackColor);
  Parts.StoryBox->ClearSelection();
  for (const auto& [start, length] : Story.Blue) {
    Parts.StoryBox->Select(start - 1, length);
    Parts.StoryBox->SetSelectionColor(BlueColor);
  }
  Parts.StoryBox->ClearSelection();
  Parts.StoryBox->SetTypingColor(BlackColor);
}

void PlayerWindow::SetReadingView(bool On) {
  if (On == Reading) {
    return;
  }
  Reading = On;
  ViewSwitched = true;
  Render();
}

namespace {

// Text appended to the reading text, its blue spans moved with it.
void AppendStory(StoryText& Reading, const StoryText& Entry) {
  if (!Reading.Text.empty()) {
    Reading.Text += u"\r\n\r\n";
  }
  const auto offset = static_cast<int32_t>(Reading.Text.size());
  Reading.Text += Entry.Text;
  for (const auto& [start, length] : Entry.Blue) {
    Reading.Blue.emplace_back(start + offset, length);
  }
}

} // namespace

// The log's texts and answers in order, a blank line between them, then the
// box's own text when the log does not end with it (the messages of the
// window, "Квест загружен…"). The box scrolls to the first text added since
// it was drawn last; drawn afresh (the view just chosen, a step back, a new
// game), it shows its last text.
void PlayerWindow::DrawReadingStory(bool Afresh) {
  const std::vector<StoryText>& log = State.StoryLog;
  std::vector<const StoryText*> items;
  items.reserve(log.size() + 1);
  const StoryText* lastText = nullptr;
  for (const StoryText& entry : log) {
    items.push_back(&entry);
    if (!entry.Answer) {
      lastText = &entry;
    }
  }
  StoryText shown;
  if (lastText == nullptr || lastText->Text != State.ShownStory.Text) {
    shown.Text = State.ShownStory.Text;
    if (State.StoryColoured) {
      shown.Blue = State.ShownStory.Blue;
    }
    items.push_back(&shown);
  }
  const size_t scrollTo =
      !Afresh && log.size() > ReadingLogSize ? ReadingLogSize : items.size() - 1;
  StoryText reading;
  int32_t scrollStart = 0;
  for (size_t i = 0; i < items.size(); ++i) {
    AppendStory(reading, *items[i]);
    if (i == scrollTo) {
      scrollStart = static_cast<int32_t>(reading.Text.size() - items[i]->Text.size());
    }
  }
  DrawStory(reading, true);
  Parts.StoryBox->ScrollToShow(scrollStart);
  ReadingLogSize = log.size();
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
    Parts.AnswerLabels[k]->SetVisible(false);
    Parts.AnswerLabels[k]->SetEnabled(true);
  }
  for (int32_t k = 1; k <= count; ++k) {
    AddAnswerLabel(k, DrawnAnswers[k]);
  }
}

void PlayerWindow::AddAnswerLabel(int32_t Count, const ShownAnswer& Answer) {
  Label* added = Parts.AnswerLabels[Count];
  added->SetCaption(Answer.Caption);
  added->SetEnabled(Answer.Enabled);

  // The answers share the box evenly, each centred in its own slot.
  const int32_t slot = (Parts.AnswerBox->Bounds().Height - 10) / Count;
  for (int32_t k = 1; k <= Count; ++k) {
    Label* label = Parts.AnswerLabels[k];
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
    TextFont font = Parts.AnswerLabels[k]->Font();
    font.Color = BlackColor;
    font.Underline = false;
    font.Bold = false;
    Parts.AnswerLabels[k]->SetFont(font);
  }
  if (Answer >= 1 && Answer <= MaxAnswers) {
    TextFont font = Parts.AnswerLabels[Answer]->Font();
    font.Color = NavyColor;
    font.Underline = true;
    Parts.AnswerLabels[Answer]->SetFont(font);
  }
}
