// The base of every window of a turn. The turn controller only listens to these two notifications,
// so the windows never need to know of one another.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Notification.h"

class WindowController : public Component {
 public:
  WindowController() = default;
  // A copied window starts without listeners: whoever wants it subscribes to the copy.
  WindowController(const WindowController& other) : Component(other) {}

  Notification<> WindowClosed;
  Notification<> WindowShowed;

  // A window opens and closes itself, then reports through these (or raises the notification itself).
  virtual void Show() { WindowShowed.Raise(); }
  virtual void Hide() { WindowClosed.Raise(); }
};
