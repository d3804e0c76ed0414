#include <exception>
#include <utility>

#include "app/Platform.h"

void TControl::SetLeft(int left) {
  TBounds bounds = Bounds();
  bounds.Left = left;
  SetBounds(bounds);
}

void TControl::SetTop(int top) {
  TBounds bounds = Bounds();
  bounds.Top = top;
  SetBounds(bounds);
}

void TControl::SetWidth(int width) {
  TBounds bounds = Bounds();
  bounds.Width = width;
  SetBounds(bounds);
}

void TControl::SetHeight(int height) {
  TBounds bounds = Bounds();
  bounds.Height = height;
  SetBounds(bounds);
}

// An error that escapes an event handler ends that event only: the user sees
// its text and the window goes on.
void TPlatform::RunOne(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const ETurnAbandoned&) {
    // The turn unwound on purpose; nothing to report.
  } catch (const std::exception& error) {
    ShowMessage(error.what(), MessageKind::Error);
  } catch (...) {
    ShowMessage("Unknown error", MessageKind::Error);
  }
}

void TPlatform::Deliver(const std::function<void()>& handler) {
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
}

void TPlatform::Post(std::function<void()> work) {
  if (!work) {
    return;
  }
  if (DeliveryDepth == 0) {
    Deliver(work);
    return;
  }
  Posted.push_back(std::move(work));
}
