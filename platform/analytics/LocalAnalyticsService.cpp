#include "platform/analytics/LocalAnalyticsService.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <nlohmann/json.hpp>
#include <random>

#include "platform/analytics/AnalyticsCollector.h"
#include "platform/json/JsonWriter.h"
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

namespace {

// A JSON string as the JSON library writes it: UTF-8 kept as it is, quotes, backslashes and control
// characters escaped. Names and texts come from content and players: text that is not UTF-8 goes through
// the library, which replaces the bad bytes rather than throwing.
void AppendString(std::string& out, std::string_view text) {
  const std::size_t used = out.size();
  if (AppendJsonString(out, text)) return;
  out.resize(used);
  out += nlohmann::ordered_json(std::string(text)).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// What every line of one service in one installation opens with.
std::string LinePrefix(std::string_view installation, std::string_view service) {
  std::string prefix = "{\"installation\":";
  AppendString(prefix, installation);
  prefix += ",\"service\":";
  AppendString(prefix, service);
  return prefix;
}

void AppendEvent(std::string& line, std::string_view name, const AnalyticsParameters& parameters) {
  line += ",\"event\":";
  AppendString(line, name);
  line += ",\"params\":{";
  for (size_t i = 0; i < parameters.size(); ++i) {
    const auto& [key, value] = parameters[i];
    if (i > 0) line += ',';
    AppendString(line, key);
    line += ':';
    if (const auto* number = std::get_if<double>(&value)) {
      line += nlohmann::ordered_json(*number).dump();
    } else {
      AppendString(line, std::get<std::string>(value));
    }
  }
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  std::array<char, 24> digits{};
  const auto written =
      std::to_chars(digits.begin(), digits.end(), std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
  line += "},\"time\":";
  line.append(digits.data(), written.ptr);
  line += '}';
}

}  // namespace

std::string LocalAnalyticsService::EventLine(std::string_view installation, std::string_view service,
                                             std::string_view name, const AnalyticsParameters& parameters) {
  // Written out directly, as the JSON library would write the same object: one line per event costs no
  // tree of values.
  std::string line = LinePrefix(installation, service);
  AppendEvent(line, name, parameters);
  return line;
}

void LocalAnalyticsService::LogEvent(std::string_view name, const AnalyticsParameters& parameters) {
  if (!collecting_) return;
  const std::string_view service = AnalyticsServiceName(id_);
  if (linePrefix_.empty()) linePrefix_ = LinePrefix(Installation(), service);
  std::string line;
  line.reserve(linePrefix_.size() + 128 + name.size());
  line = linePrefix_;
  AppendEvent(line, name, parameters);
  if (logging_ && Log::DebugEnabled()) Log::Debug("[" + std::string(service) + "] " + line);
  if (!journal_) {
    const std::string path = Services::Paths().persistentDataPath() + "/analytics/" + std::string(service) + ".jsonl";
    const Settings& settings = Services::GetSettings();
    journal_ = std::make_unique<AnalyticsJournal>(
        path, settings.GetInt("analytics.file_limit_bytes", AnalyticsJournal::DEFAULT_LIMIT_BYTES),
        std::chrono::milliseconds(std::clamp<std::int64_t>(settings.GetInt("analytics.write_delay_ms", 0), 0, 10'000)));
  }
  journal_->Append(line);
  if (collector_) collector_->Add(std::move(line));
}

void LocalAnalyticsService::Flush() {
  if (journal_) journal_->Flush();
}

void LocalAnalyticsService::FlushDue() {
  if (journal_) journal_->FlushDue();
}
