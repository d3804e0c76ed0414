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
  if (DeliveryDepth > 0) {
    return;
  }
  // Posted work runs only here, at the outermost level, so a command posted
  // from inside a nested pump never runs inside the turn it abandons.
  while (!Posted.empty()) {
    std::function<void()> work = std::move(Posted.front());
    Posted.erase(Posted.begin());
    ++DeliveryDepth;
    RunOne(work);
    --DeliveryDepth;
  }
  if (OnIdle) {
    OnIdle();
  }
}

void PlatformLayer::Post(std::function<void()> work) {
  if (!work) {
    return;
  }
  if (DeliveryDepth == 0) {
    Deliver(work);
    return;
  }
  Posted.push_back(std::move(work));
}
