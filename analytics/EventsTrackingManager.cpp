/*
 * Sends each event to the four adapters in turn, then raises EventSent for listeners inside the
 * game. Awake makes the first component the instance, starts the services and sends the opening
 * event; the sending methods are static and do not use that instance. The adapters are shared by
 * all sends, while the instance and the notification belong to the current run. AppsFlyer stands
 * apart: it has no adapter, gets no events from here and starts by its own call.
 */
#include "analytics/EventsTrackingManager.h"

#include <array>
#include <exception>
#include <functional>
#include <regex>

#include "analytics/AnalyticsAdapter.h"
#include "platform/engine/GameObject.h"
#include "platform/log/Log.h"
#include "platform/outside/OutsideServices.h"
#include "platform/services/Services.h"
#include "story/state/DataManager.h"

namespace {

// Both order tables below point at these four objects, so a new service needs an adapter here and
// a place in each table.
FirebaseAdapter firebase;
AppMetricaAdapter appMetrica;
FacebookAdapter facebook;
AmplitudeAdapter amplitude;

// In the order the services are called.
const std::array<AnalyticsAdapter*, 4> kInColumnOrder{&firebase, &appMetrica, &facebook, &amplitude};
// Amplitude first, then the others.
const std::array<AnalyticsAdapter*, 4> kAmplitudeFirst{&amplitude, &firebase, &appMetrica, &facebook};

// One service's call: a failure is written to the error log and goes no further, so the services after
// it still hear of the event.
void Guarded(const std::function<void()>& call) {
  try {
    call();
  } catch (const std::exception& e) {
    Log::Error(e.what());
  } catch (...) {
    Log::Error("An analytics service failed");
  }
}

void ToEach(const std::array<AnalyticsAdapter*, 4>& adapters, const std::function<void(AnalyticsAdapter&)>& call) {
  // The guard sits inside the loop, so an exception ends one adapter's call and not the round.
  for (AnalyticsAdapter* adapter : adapters) Guarded([&] { call(*adapter); });
}

std::string Category() {
  const auto& crime = DataManager::state().crime;
  // Empty when there is no crime or it has no category. The base adapters then send a name with a
  // leading underscore: "Go" becomes "_Go".
  return crime ? crime->category.value_or("") : "";
}

// A key of the expected shape, or a warning that names the setting (never the key).
std::string Key(const char* setting, const char* pattern) {
  const std::string key = Services::GetSettings().GetString(setting);
  // The whole key must match, not just a part of it. An empty key brings no warning, and a key of
  // the wrong shape is still returned and used.
  if (!key.empty() && !std::regex_match(key, std::regex(pattern))) {
    Log::Warning(std::string("Analytics: the setting ") + setting + " does not look like a key of its service");
  }
  return key;
}

}  // namespace

void EventsTrackingManager::Awake() {
  // A second component removes itself before it starts any service, so the session is not
  // announced twice.
  if (instance() && instance() != this) {
    Log::Debug("There is another instance of " + gameObject()->name + ", destroying");
    Destroy(this);
    return;
  }
  instance() = this;
  GameObject::DontDestroyOnLoad(gameObject());
  // The services are started before the first event goes out to them.
  StartServices();
  SendEvent("Session_Start");
}

void EventsTrackingManager::OnDestroy() {
  // A duplicate destroyed by Awake also ends up here; the comparison keeps it from clearing the
  // instance in use.
  if (instance() == this) instance() = nullptr;
}

void EventsTrackingManager::StartServices() {
  // Each service starts under its own guard, so one that throws does not stop those after it.
  // AppMetrica has no step here.
  Guarded([] { firebase.Service().SetCollectionEnabled(true); });
  Guarded([] {
    IAnalyticsService& service = facebook.Service();
    // The callback ignores its argument and asks the service itself. It captures the service
    // object, not the local name, so it may run after this function has returned, provided the
    // service still exists.
    service.Initialize({}, [&service](bool) {
      if (service.IsInitialized()) {
        service.ActivateApp();
      } else {
        Log::Error("Failed to initialized facebook");
      }
    });
  });
  Guarded([] {
    IAnalyticsService& service = amplitude.Service();
    service.SetLogging(true);
    service.Initialize(Key(AMPLITUDE_KEY_SETTING, "[0-9a-f]{32}"), {});
  });
}

void EventsTrackingManager::InitializeAppsFlyer() {
  Guarded([] {
    IAnalyticsService& service = OutsideServices::Analytics(AnalyticsServiceId::AppsFlyer);
    service.Initialize(Key(APPSFLYER_KEY_SETTING, "[A-Za-z0-9]{22}"), [](bool initialized) {
      if (!initialized) Log::Error("AppsFlyer could not be initialised");
    });
    // Start follows as soon as Initialize returns, without waiting for the callback's result. If
    // Initialize throws, the shared guard skips Start as well.
    service.Start();
  });
}

void EventsTrackingManager::Raise(AnalyticsEvent event) {
  // The check spares building the text when debug logging is off.
  if (Log::DebugEnabled()) Log::Debug("[ANALYTICS] " + event.name);
  EventSent().Raise(event);
}

void EventsTrackingManager::SendEvent(const std::string& name) {
  // The call runs before ToEach returns, so capturing the arguments by reference holds here and in
  // the sends below.
  ToEach(kInColumnOrder, [&](AnalyticsAdapter& a) { a.SendEvent(name); });
  Raise({AnalyticsEvent::Kind::Plain, name, {}, {}, true});
}

void EventsTrackingManager::SendEventSkipAmplitude(const std::string& name) {
  // Amplitude is called too, but its override does nothing; the false below tells listeners the
  // same.
  ToEach(kInColumnOrder, [&](AnalyticsAdapter& a) { a.SendEventSkipAmplitude(name); });
  Raise({AnalyticsEvent::Kind::SkipAmplitude, name, {}, {}, false});
}

void EventsTrackingManager::SendEvent(const std::string& name, double number) {
  ToEach(kInColumnOrder, [&](AnalyticsAdapter& a) { a.SendEvent(name, number); });
  Raise({AnalyticsEvent::Kind::Plain, name, number, {}, true});
}

void EventsTrackingManager::SendEvent(const std::string& name, const std::string& text) {
  ToEach(kInColumnOrder, [&](AnalyticsAdapter& a) { a.SendEvent(name, text); });
  Raise({AnalyticsEvent::Kind::Plain, name, text, {}, true});
}

void EventsTrackingManager::SendEventWithCategory(const std::string& name) {
  // Read once before the round, so that each service gets the same category.
  const std::string category = Category();
  ToEach(kAmplitudeFirst, [&](AnalyticsAdapter& a) { a.SendEventWithCategory(name, category); });
  // Listeners get the bare name; the category is not part of the event.
  Raise({AnalyticsEvent::Kind::WithCategory, name, {}, {}, true});
}

void EventsTrackingManager::SendEventWithCategory(const std::string& name, double number) {
  const std::string category = Category();
  ToEach(kAmplitudeFirst, [&](AnalyticsAdapter& a) { a.SendEventWithCategory(name, category, number); });
  Raise({AnalyticsEvent::Kind::WithCategory, name, number, {}, true});
}

void EventsTrackingManager::SendEventWithParameters(const std::string& eventName,
                                                    const std::map<std::string, AnalyticsValue>& parameters,
                                                    bool sendToAmplitude) {
  ToEach(kAmplitudeFirst,
         [&](AnalyticsAdapter& a) { a.SendEventWithParameters(eventName, parameters, sendToAmplitude); });
  std::map<std::string, std::string> texts;
  // Listeners get the values as Firebase does: 3.0 arrives as "3".
  for (const auto& [key, value] : parameters) texts.emplace(key, AnalyticsAdapter::TextForm(value));
  // Raised even when the flag is false, since the flag holds back Amplitude alone.
  Raise({AnalyticsEvent::Kind::WithParameters, eventName, {}, std::move(texts), sendToAmplitude});
}
