// One analytics or attribution service as the game reaches it (Firebase Analytics, AppMetrica, Facebook
// app events, Amplitude, AppsFlyer): started with its key, told of events by name with typed parameters.
// The game builds each service's call itself (analytics/); this is only the service's end of it.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

// A parameter's value: a double-precision number or a text.
using AnalyticsValue = std::variant<double, std::string>;
// Named parameters in the order the call gives them.
using AnalyticsParameters = std::vector<std::pair<std::string, AnalyticsValue>>;

enum class AnalyticsServiceId { Firebase, AppMetrica, Facebook, Amplitude, AppsFlyer };
inline constexpr std::array<AnalyticsServiceId, 5> kAnalyticsServices{
    AnalyticsServiceId::Firebase, AnalyticsServiceId::AppMetrica, AnalyticsServiceId::Facebook,
    AnalyticsServiceId::Amplitude, AnalyticsServiceId::AppsFlyer};
// "firebase", "appmetrica", "facebook", "amplitude", "appsflyer": file names and the collector's tags.
std::string_view AnalyticsServiceName(AnalyticsServiceId id);

class IAnalyticsService {
 public:
  virtual ~IAnalyticsService() = default;

  // Starts the service with its key (empty when it takes none); `done` learns, on the main thread, now or
  // later, whether the service is initialised.
  virtual void Initialize(std::string_view key, std::function<void(bool initialized)> done) = 0;
  virtual bool IsInitialized() const = 0;
  // Whether the service collects at all, and whether it writes a log of its own.
  virtual void SetCollectionEnabled(bool on) = 0;
  virtual void SetLogging(bool on) = 0;
  // Attribution: the application came to the front; the service's start after its initialisation.
  virtual void ActivateApp() = 0;
  virtual void Start() = 0;

  // May throw: the caller guards each call.
  virtual void LogEvent(std::string_view name, const AnalyticsParameters& parameters) = 0;

  // Events a service keeps for a moment before writing them go out now (at the end of a run), or once
  // their moment has passed (the frame loop's call at every frame); a service that writes each at once
  // has none kept.
  virtual void Flush() {}
  virtual void FlushDue() {}
};
