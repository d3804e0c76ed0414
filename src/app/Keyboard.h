#pragma once
// Keyboard play: the keys do what the mouse does on the same window, so a
// game played with keys is the same game as one played with clicks.
//   1 … 8        click that answer
//   Up / Down    move the highlight over the answers that can be taken
//   Enter, Space take the highlighted answer ("Далее" too)
//   Backspace    the "<" button (one step back)
//   Ctrl+O       the load button; Ctrl+N the start button
// A key whose control is hidden or disabled does nothing, as a click on it
// would.
#include <cstdint>

#include "app/Platform.h"

class PlayerWindow;

class Keyboard {
public:
  // Takes over the window's key event.
  explicit Keyboard(PlayerWindow& Form);
  ~Keyboard();
  Keyboard(const Keyboard&) = delete;
  Keyboard& operator=(const Keyboard&) = delete;

  void KeyPressed(Key Pressed);

private:
  bool CanTake(int32_t K) const;
  void Take(int32_t K);
  void MoveHighlight(int32_t Step);
  void TakeHighlighted();
  static void PressButton(Button* Target);

  PlayerWindow& Form;
};
