/*
 * Forwards the scene's events to the static methods of EventsTrackingManager, first splitting the
 * number off the name where both come in one text.
 */
#include "analytics/EventSender.h"

#include <locale>
#include <sstream>

#include "analytics/EventsTrackingManager.h"
#include "platform/log/Log.h"

void EventSender::Start() {
  for (const auto& action : OnStart) {
    // Calling an empty std::function throws, so unset entries are passed over.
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
  if (split != std::string::npos && split + 1 < eventData.size()) {
    // Read as the scene wrote it, with "." before any fraction, whatever the player's locale.
    std::istringstream text(eventData.substr(split + 1));
    text.imbue(std::locale::classic());
    text >> number;
    // The number must reach the end of the text: "Buy&2.5" sends "Buy" with 2.5, while "Buy&2x"
    // and "Buy&1&2" leave characters behind and are logged.
    if (text && text.peek() == std::char_traits<char>::eof()) {
      EventsTrackingManager::SendEvent(eventData.substr(0, split), number);
      return;
    }
  }
  Log::Error("EventSender: \"" + eventData + "\" is not a name, \"&\" and a number");
}

void EventSender::SendEventWithCategory(const std::string& eventName) {
  EventsTrackingManager::SendEventWithCategory(eventName);
}
