// The scene's way to send analytics events by name (buttons, animation events): each operation hands
// its event to EventsTrackingManager; the actions set in the scene run when the component starts.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Component.h"

class EventSender : public Component {
 public:
  COMPONENT_CLONE(EventSender)

  std::vector<std::function<void()>> OnStart;

  void SendEvent(const std::string& eventName);
  void SendEventSkipAmplitude(const std::string& eventName);
  // "name&number": the name with the number (a decimal, "." before any fraction) as "Param". Data
  // without "&", or with a number that does not read whole, is logged and sent as nothing.
  void SendEventWithData(const std::string& eventData);
  void SendEventWithCategory(const std::string& eventName);

 protected:
  void Start() override;
};
