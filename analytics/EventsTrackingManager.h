// The fan-out of named analytics events to the analytics services. (For now no service is wired:
// every event is written to the debug log and raised through `EventSent`, where tests read it.)
#pragma once

#include <map>
#include <optional>
#include <string>
#include <variant>

#include "platform/engine/Component.h"
#include "platform/engine/Notification.h"
#include "platform/engine/Run.h"

// One event as the game asked for it to be sent.
struct AnalyticsEvent {
  enum class Kind { Plain, SkipAmplitude, WithCategory, WithParameters };
  Kind kind = Kind::Plain;
  std::string name;
  std::optional<std::variant<double, std::string>> param;  // the "Param" of the one-value forms
  std::map<std::string, std::string> parameters;           // the table of SendEventWithParameters
  bool sendToAmplitude = true;
};

class EventsTrackingManager : public Component {
 public:
  COMPONENT_CLONE(EventsTrackingManager)

  static EventsTrackingManager*& instance() { return Part().instance; }
  static EventsTrackingManager* Instance() { return instance(); }

  // Raised for every event sent, in the order sent.
  static Notification<const AnalyticsEvent&>& EventSent() { return Part().EventSent; }

  static void SendEvent(const std::string& name);
  static void SendEventSkipAmplitude(const std::string& name);
  static void SendEvent(const std::string& name, double number);
  static void SendEvent(const std::string& name, const std::string& text);
  static void SendEventWithCategory(const std::string& name);
  static void SendEventWithCategory(const std::string& name, double number);
  static void SendEventWithParameters(const std::string& eventName,
                                      const std::map<std::string, std::string>& parameters, bool sendToAmplitude);

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  static void Send(AnalyticsEvent event);

  struct RunPart {
    EventsTrackingManager* instance = nullptr;
    Notification<const AnalyticsEvent&> EventSent;
  };
  static RunPart& Part() { return Run::Current().Get<RunPart>(); }
};
