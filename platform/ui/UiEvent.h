// The listener list of a widget (a button's onClick, a slider's onValueChanged). A copied widget
// starts with no listeners: whoever copies it wires the copy, as runtime listeners are not copied.
#pragma once

#include "platform/engine/Notification.h"

template <class... Args>
class UiEvent : public Notification<Args...> {
 public:
  UiEvent() = default;
  UiEvent(const UiEvent&) : Notification<Args...>() {}
  UiEvent& operator=(const UiEvent&) { return *this; }
};
