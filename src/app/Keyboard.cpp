#include "app/Keyboard.h"

#include "app/PlayerWindow.h"

Keyboard::Keyboard(PlayerWindow& Form) : Form(Form) {
  Form.Window().OnKey = [this](Key key) { KeyPressed(key); };
}

Keyboard::~Keyboard() {
  Form.Window().OnKey = nullptr;
}

void Keyboard::KeyPressed(Key Pressed) {
  switch (Pressed) {
  case Key::Digit1:
  case Key::Digit2:
  case Key::Digit3:
  case Key::Digit4:
  case Key::Digit5:
  case Key::Digit6:
  case Key::Digit7:
  case Key::Digit8:
    Take(static_cast<int32_t>(Pressed) - static_cast<int32_t>(Key::Digit1) + 1);
    break;
  case Key::Up:
    MoveHighlight(-1);
    break;
  case Key::Down:
    MoveHighlight(1);
    break;
  case Key::Enter:
  case Key::Space:
    TakeHighlighted();
    break;
  case Key::Backspace:
    PressButton(Form.Controls().BackButton);
    break;
  case Key::CtrlO:
    PressButton(Form.Controls().LoadButton);
    break;
  case Key::CtrlN:
    PressButton(Form.Controls().StartButton);
    break;
  }
}

// An answer can be taken when a click on its label would be delivered.
bool Keyboard::CanTake(int32_t K) const {
  if (K < 1 || K > Form.Game().AnswerCount || K > PlayerWindow::MaxAnswers) {
    return false;
  }
  const Label* label = Form.Controls().AnswerLabels[K];
  return label->Visible() && label->Enabled() && Form.Controls().AnswerBox->Visible() &&
         Form.Controls().AnswerBox->Enabled();
}

void Keyboard::Take(int32_t K) {
  if (CanTake(K) && Form.Controls().AnswerLabels[K]->OnClick) {
    Form.Controls().AnswerLabels[K]->OnClick();
  }
}

void Keyboard::MoveHighlight(int32_t Step) {
  const int32_t k = GameRules::AnswerAfterStep(Form.Game(), Step);
  if (CanTake(k)) {
    Form.SelectAnswer(k);
  }
}

// The window keeps the highlight on an answer that can be taken ("Далее" and
// a closing answer arrive highlighted); without one Enter does nothing.
void Keyboard::TakeHighlighted() {
  Take(Form.Game().HighlightedAnswer);
}

void Keyboard::PressButton(Button* Target) {
  if (Target != nullptr && Target->Visible() && Target->Enabled() && Target->OnClick) {
    Target->OnClick();
  }
}
