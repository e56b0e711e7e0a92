#include "platform/analytics/LocalAnalyticsService.h"

#include <chrono>
#include <nlohmann/json.hpp>
#include <random>

#include "platform/analytics/AnalyticsCollector.h"
#include "platform/log/Log.h"
#include "platform/services/Services.h"

std::string_view AnalyticsServiceName(AnalyticsServiceId id) {
  switch (id) {
    case AnalyticsServiceId::Firebase:
      return "firebase";
    case AnalyticsServiceId::AppMetrica:
      return "appmetrica";
    case AnalyticsServiceId::Facebook:
      return "facebook";
    case AnalyticsServiceId::Amplitude:
      return "amplitude";
    case AnalyticsServiceId::AppsFlyer:
      return "appsflyer";
  }
  return "unknown";
}

namespace {

// The installation's own random name, made once and kept in the preferences: the collector tells the
// players apart by it, and it names nobody.
std::string Installation() {
  IPrefs& prefs = Services::Prefs();
  std::string id = prefs.GetString(LocalAnalyticsService::INSTALLATION_KEY);
  if (id.empty()) {
    std::random_device device;
    static constexpr char kHex[] = "0123456789abcdef";
    for (int i = 0; i < 32; ++i) id += kHex[device() % 16];
    prefs.SetString(LocalAnalyticsService::INSTALLATION_KEY, id);
  }
  return id;
}

}  // namespace

LocalAnalyticsService::LocalAnalyticsService(AnalyticsServiceId id, std::shared_ptr<AnalyticsCollector> collector)
    : id_(id), collector_(std::move(collector)) {}

void LocalAnalyticsService::Initialize(std::string_view key, std::function<void(bool)> done) {
  initialized_ = true;
  if (done) done(true);
}

void LocalAnalyticsService::ActivateApp() { LogEvent("fb_mobile_activate_app", {}); }

std::string LocalAnalyticsService::EventLine(std::string_view installation, std::string_view service,
                                             std::string_view name, const AnalyticsParameters& parameters) {
  nlohmann::ordered_json params = nlohmann::ordered_json::object();
  for (const auto& [key, value] : parameters) {
    if (const auto* number = std::get_if<double>(&value)) {
      params[key] = *number;
    } else {
      params[key] = std::get<std::string>(value);
    }
  }
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  nlohmann::ordered_json line{{"installation", installation},
                              {"service", service},
                              {"event", name},
                              {"params", std::move(params)},
                              {"time", std::chrono::duration_cast<std::chrono::milliseconds>(now).count()}};
  // Names and texts come from content and players: bytes that are not UTF-8 are replaced, never thrown on.
  return line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void LocalAnalyticsService::LogEvent(std::string_view name, const AnalyticsParameters& parameters) {
  if (!collecting_) return;
  const std::string_view service = AnalyticsServiceName(id_);
  if (installation_.empty()) installation_ = Installation();
  std::string line = EventLine(installation_, service, name, parameters);
  if (logging_ && Log::DebugEnabled()) Log::Debug("[" + std::string(service) + "] " + line);
  if (!journal_) {
    const std::string path = Services::Paths().persistentDataPath() + "/analytics/" + std::string(service) + ".jsonl";
    journal_ = std::make_unique<AnalyticsJournal>(
        path, Services::GetSettings().GetInt("analytics.file_limit_bytes", AnalyticsJournal::DEFAULT_LIMIT_BYTES));
  }
  journal_->Append(line);
  if (collector_) collector_->Add(std::move(line));
}
