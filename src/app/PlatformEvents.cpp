#include <exception>
#include <utility>

#include "app/Platform.h"

void Control::SetLeft(int left) {
  Rect bounds = Bounds();
  bounds.Left = left;
  SetBounds(bounds);
}

void Control::SetTop(int top) {
  Rect bounds = Bounds();
  bounds.Top = top;
  SetBounds(bounds);
}

void Control::SetWidth(int width) {
  Rect bounds = Bounds();
  bounds.Width = width;
  SetBounds(bounds);
}

void Control::SetHeight(int height) {
  Rect bounds = Bounds();
  bounds.Height = height;
  SetBounds(bounds);
}

// An error that escapes an event handler ends that event only: the user sees
// its text and the window goes on.
void PlatformLayer::RunOne(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::exception& error) {
    ShowMessage(error.what(), MessageKind::Error);
  } catch (...) {
    ShowMessage("Unknown error", MessageKind::Error);
  }
}

void PlatformLayer::Deliver(const std::function<void()>& handler) {
  if (!handler) {
    return;
  }
  ++DeliveryDepth;
  RunOne(handler);
  --DeliveryDepth;
  if (DeliveryDepth == 0 && OnIdle) {
    OnIdle();
  }
}
