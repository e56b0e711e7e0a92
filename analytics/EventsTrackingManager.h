// The fan-out of the game's named analytics events to every analytics service at once (Firebase
// Analytics, AppMetrica, Facebook app events, Amplitude), each through its adapter. Each service's call is
// guarded on its own: one failing service is logged and the others still receive the event. Sending never
// throws to the caller.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <variant>

#include "platform/analytics/IAnalyticsService.h"
#include "platform/engine/Component.h"
#include "platform/engine/Notification.h"
#include "platform/engine/Run.h"

// One event as the game asked for it to be sent.
struct AnalyticsEvent {
  enum class Kind { Plain, SkipAmplitude, WithCategory, WithParameters };
  Kind kind = Kind::Plain;
  std::string name;
  std::optional<std::variant<double, std::string>> param;  // the "Param" of the one-value forms
  std::map<std::string, std::string> parameters;           // the table of SendEventWithParameters, as texts
  bool sendToAmplitude = true;
};

class EventsTrackingManager : public Component {
 public:
  COMPONENT_CLONE(EventsTrackingManager)

  // The settings holding the services' keys (secrets: never logged).
  static constexpr const char* AMPLITUDE_KEY_SETTING = "analytics.amplitude_api_key";
  static constexpr const char* APPSFLYER_KEY_SETTING = "analytics.appsflyer_dev_key";

  static EventsTrackingManager*& instance() { return Part().instance; }
  static EventsTrackingManager* Instance() { return instance(); }

  // Raised for every event sent, in the order sent.
  static Notification<const AnalyticsEvent&>& EventSent() { return Part().EventSent; }

  static void SendEvent(const std::string& name);
  static void SendEventSkipAmplitude(const std::string& name);
  static void SendEvent(const std::string& name, double number);
  static void SendEvent(const std::string& name, const std::string& text);
  // These read the crime category of the character in play.
  static void SendEventWithCategory(const std::string& name);
  static void SendEventWithCategory(const std::string& name, double number);
  static void SendEventWithParameters(const std::string& eventName,
                                      const std::map<std::string, AnalyticsValue>& parameters, bool sendToAmplitude);

  // The attribution service's start; not part of the start order.
  void InitializeAppsFlyer();

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  static void StartServices();
  static void Raise(AnalyticsEvent event);

  struct RunPart {
    EventsTrackingManager* instance = nullptr;
    Notification<const AnalyticsEvent&> EventSent;
  };
  static RunPart& Part() { return Run::Current().Get<RunPart>(); }
};
