#include "analytics/EventsTrackingManager.h"

#include "platform/engine/GameObject.h"
#include "platform/log/Log.h"

void EventsTrackingManager::Awake() {
  if (instance() && instance() != this) {
    Log::Debug("There is another instance of " + gameObject()->name + ", destroying");
    Destroy(this);
    return;
  }
  instance() = this;
  GameObject::DontDestroyOnLoad(gameObject());
  SendEvent("Session_Start");
}

void EventsTrackingManager::OnDestroy() {
  if (instance() == this) instance() = nullptr;
}

void EventsTrackingManager::SendEvent(const std::string& name) {
  Send({AnalyticsEvent::Kind::Plain, name, {}, {}, true});
}

void EventsTrackingManager::SendEventSkipAmplitude(const std::string& name) {
  Send({AnalyticsEvent::Kind::SkipAmplitude, name, {}, {}, false});
}

void EventsTrackingManager::SendEvent(const std::string& name, double number) {
  Send({AnalyticsEvent::Kind::Plain, name, number, {}, true});
}

void EventsTrackingManager::SendEvent(const std::string& name, const std::string& text) {
  Send({AnalyticsEvent::Kind::Plain, name, text, {}, true});
}

void EventsTrackingManager::SendEventWithCategory(const std::string& name) {
  Send({AnalyticsEvent::Kind::WithCategory, name, {}, {}, true});
}

void EventsTrackingManager::SendEventWithCategory(const std::string& name, double number) {
  Send({AnalyticsEvent::Kind::WithCategory, name, number, {}, true});
}

void EventsTrackingManager::SendEventWithParameters(const std::string& eventName,
                                                    const std::map<std::string, std::string>& parameters,
                                                    bool sendToAmplitude) {
  Send({AnalyticsEvent::Kind::WithParameters, eventName, {}, parameters, sendToAmplitude});
}

void EventsTrackingManager::Send(AnalyticsEvent event) {
  if (Log::DebugEnabled()) Log::Debug("[ANALYTICS] " + event.name);
  EventSent().Raise(event);
}
