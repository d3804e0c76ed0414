#include "app/Keyboard.h"

#include "play/PlayForm.h"

TKeyboard::TKeyboard(TForm6& Form) : Form(Form) {
  Form.Platform.Window().OnKey = [this](TKey key) { KeyPressed(key); };
}

TKeyboard::~TKeyboard() {
  Form.Platform.Window().OnKey = nullptr;
}

void TKeyboard::KeyPressed(TKey Key) {
  switch (Key) {
  case TKey::Digit1:
  case TKey::Digit2:
  case TKey::Digit3:
  case TKey::Digit4:
  case TKey::Digit5:
  case TKey::Digit6:
  case TKey::Digit7:
  case TKey::Digit8:
    Take(static_cast<int32_t>(Key) - static_cast<int32_t>(TKey::Digit1) + 1);
    break;
  case TKey::Up:
    MoveHighlight(-1);
    break;
  case TKey::Down:
    MoveHighlight(1);
    break;
  case TKey::Enter:
  case TKey::Space:
    TakeHighlighted();
    break;
  case TKey::Backspace:
    PressButton(Form.SpeedButton1);
    break;
  case TKey::CtrlO:
    PressButton(Form.CancelButton);
    break;
  case TKey::CtrlN:
    PressButton(Form.Button1);
    break;
  }
}

// An answer can be taken when a click on its label would be delivered.
bool TKeyboard::CanTake(int32_t K) const {
  if (K < 1 || K > Form.AnswerCount || K > TForm6::MaxAnswers) {
    return false;
  }
  const TLabel* label = Form.AnswerLabels[K];
  return label->Visible() && label->Enabled() && Form.AnswersGroupBox->Visible() &&
         Form.AnswersGroupBox->Enabled();
}

void TKeyboard::Take(int32_t K) {
  if (CanTake(K) && Form.AnswerLabels[K]->OnClick) {
    Form.AnswerLabels[K]->OnClick();
  }
}

// The highlight moves as the mouse would move it, skipping disabled answers
// (the mouse cannot highlight those either) and wrapping at the ends. With
// nothing highlighted, Down starts at the first answer and Up at the last.
void TKeyboard::MoveHighlight(int32_t Step) {
  const int32_t count = Form.AnswerCount;
  if (count <= 0) {
    return;
  }
  int32_t k = CanTake(Form.SelectedAnswer) ? Form.SelectedAnswer : (Step > 0 ? 0 : count + 1);
  for (int32_t tried = 0; tried < count; ++tried) {
    k += Step;
    if (k > count) {
      k = 1;
    } else if (k < 1) {
      k = count;
    }
    if (CanTake(k)) {
      Form.SelectedAnswer = k;
      Form.UpdateHighlight();
      return;
    }
  }
}

// A continue or closing answer arrives with nothing selected (the list was
// cleared for it); being the only answer, it is what Enter means.
void TKeyboard::TakeHighlighted() {
  if (CanTake(Form.SelectedAnswer)) {
    Take(Form.SelectedAnswer);
    return;
  }
  int32_t only = 0;
  for (int32_t k = 1; k <= Form.AnswerCount; ++k) {
    if (CanTake(k)) {
      if (only != 0) {
        return;
      }
      only = k;
    }
  }
  if (only != 0) {
    Take(only);
  }
}

void TKeyboard::PressButton(TButton* Button) {
  if (Button != nullptr && Button->Visible() && Button->Enabled() && Button->OnClick) {
    Button->OnClick();
  }
}
