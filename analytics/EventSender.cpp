#include "analytics/EventSender.h"

#include <charconv>

#include "analytics/EventsTrackingManager.h"
#include "platform/log/Log.h"

void EventSender::Start() {
  for (const auto& action : OnStart) {
    if (action) action();
  }
}

void EventSender::SendEvent(const std::string& eventName) { EventsTrackingManager::SendEvent(eventName); }

void EventSender::SendEventSkipAmplitude(const std::string& eventName) {
  EventsTrackingManager::SendEventSkipAmplitude(eventName);
}

void EventSender::SendEventWithData(const std::string& eventData) {
  const std::size_t split = eventData.find('&');
  double number = 0;
  if (split != std::string::npos) {
    const char* first = eventData.data() + split + 1;
    const char* last = eventData.data() + eventData.size();
    const auto [end, error] = std::from_chars(first, last, number);
    if (error == std::errc() && end == last) {
      EventsTrackingManager::SendEvent(eventData.substr(0, split), number);
      return;
    }
  }
  Log::Error("EventSender: \"" + eventData + "\" is not a name, \"&\" and a number");
}

void EventSender::SendEventWithCategory(const std::string& eventName) {
  EventsTrackingManager::SendEventWithCategory(eventName);
}
