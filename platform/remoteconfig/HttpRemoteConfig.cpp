/*
 * Serves remote values from three layers: the activated values, then the defaults, then an empty
 * result. The first read or fetch pulls the last activated set from disk. After that, a fetch
 * either keeps this set because it is recent enough or sends a GET whose parsed answer replaces it
 * in memory and then in the file. Every failure leaves the activated set and its time as they
 * were, so the next fetch tries again. The completion handler works on the shared set alone and
 * not on the object.
 */
#include "platform/remoteconfig/HttpRemoteConfig.h"

#include <chrono>
#include <cstdint>
#include <exception>
#include <memory>
#include <span>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/json/OutsideJson.h"
#include "platform/log/Log.h"
#include "platform/services/Services.h"
#include "platform/services/Ticks.h"

using nlohmann::json;

HttpRemoteConfig::HttpRemoteConfig(std::string url, Now now) : url_(std::move(url)), now_(std::move(now)) {
  // Calling an empty std::function throws, so the clock is filled in here and later code calls it
  // unchecked.
  if (!now_) now_ = [] { return DateTimeTicks::UtcNow(); };
}

void HttpRemoteConfig::SetConfigSettings(const RemoteConfigSettings& settings, Done done) {
  settings_ = settings;
  if (done) done();
}

void HttpRemoteConfig::SetDefaults(std::map<std::string, std::string> defaults, Done done) {
  defaults_ = std::move(defaults);
  if (done) done();
}

std::string HttpRemoteConfig::Url() const {
  return url_.empty() ? Services::GetSettings().GetString("server.remote_config_url") : url_;
}

std::string HttpRemoteConfig::FilePath() { return Services::Paths().persistentDataPath() + "/" + kFileName; }

// All or nothing: one null, array or nested object among the members rejects the whole answer, so
// a half-read set is never activated. {"critical_version":111,"custom_state":0} gives the texts
// "111" and "0". An empty object is a valid answer with no values.
std::optional<std::map<std::string, std::string>> HttpRemoteConfig::ParseValues(const std::string& body) {
  try {
    const json document = OutsideJson::Parse(body);
    if (!document.is_object()) return std::nullopt;
    std::map<std::string, std::string> values;
    for (const auto& [key, value] : document.items()) {
      if (value.is_string()) {
        values[key] = value.get<std::string>();
      } else if (value.is_number() || value.is_boolean()) {
        values[key] = value.dump();
      } else {
        return std::nullopt;
      }
    }
    return values;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

void HttpRemoteConfig::LoadStored() const {
  if (loaded_) return;
  // Set before the read, so a missing or damaged file is tried once and not again on each
  // GetValue.
  loaded_ = true;
  const auto text = Services::Files().ReadAllText(FilePath());
  if (!text) return;
  try {
    const json document = OutsideJson::Parse(*text);
    // Filled completely before it is moved into the active set: a missing member or a value that
    // is not text throws first and leaves the active set untouched.
    Stored stored;
    stored.fetchedAt = document.at("fetchedAt").get<std::int64_t>();
    for (const auto& [key, value] : document.at("values").items()) stored.values[key] = value.get<std::string>();
    *active_ = std::move(stored);
  } catch (const std::exception& e) {
    // A damaged file counts as none: the defaults apply until the next fetch.
    Log::Warning(std::string("The stored remote values are unreadable: ") + e.what());
  }
}

void HttpRemoteConfig::Store(const Stored& stored) {
  json values = json::object();
  for (const auto& [key, value] : stored.values) values[key] = value;
  const json document{{"fetchedAt", stored.fetchedAt}, {"values", values}};
  // A copy of what the service holds: a lost or torn one means the defaults until the next fetch.
  const std::string text = document.dump();
  Services::Files().WriteFetchedBytes(FilePath(),
                                      std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

void HttpRemoteConfig::FetchAndActivate(Fetched done) {
  LoadStored();
  const std::int64_t now = now_();
  // Milliseconds become ticks, the unit of the clock and of fetchedAt; the default interval is
  // 43,200,000 ms, or twelve hours.
  const std::int64_t interval = settings_.minimumFetchIntervalInMilliseconds * (DateTimeTicks::kTicksPerSecond / 1000);
  const auto& active = *active_;
  // A stored time later than now, as after the clock was set back, does not count as recent and
  // leads to a fetch. With an interval of 0 the last test is never true, so each call fetches.
  if (active && now >= active->fetchedAt && now - active->fetchedAt < interval) {
    // Fetched recently enough: the activated values stand.
    if (done) done(true);
    return;
  }
  const std::string url = Url();
  if (url.empty()) {
    Log::Warning("No address of the remote values is set (server.remote_config_url)");
    if (done) done(false);
    return;
  }
  HttpRequest request{HttpMethod::Get,
                      url,
                      {{"Accept", "application/json"}},
                      {},
                      std::chrono::milliseconds(settings_.fetchTimeoutInMilliseconds)};
  // The handler captures copies and the shared pointer, never `this`; ParseValues and Store are
  // static so that it can call them. The time kept is the one read before sending, not that of the
  // answer.
  Services::Http().Send(
      std::move(request), [shared = active_, now, url, done = std::move(done)](const HttpResponse& response) {
        std::optional<std::map<std::string, std::string>> values;
        if (response.Ok()) values = ParseValues(response.body);
        if (!values) {
          Log::Warning("Remote values were not fetched from " + UrlPathForLog(url) + " (" +
                       std::string(HttpResultName(response.result)) + " " + std::to_string(response.status) + ")");
          if (done) done(false);
          return;
        }
        *shared = Stored{now, std::move(*values)};
        // Memory first, then the file, then the callback, so a GetValue made inside the callback
        // already sees the new values.
        Store(**shared);
        if (done) done(true);
      });
}

// An activated value wins even when its text is empty. A key found in neither map gives empty text
// with the source Static.
ConfigValue HttpRemoteConfig::GetValue(std::string_view key) const {
  LoadStored();
  if (const auto& active = *active_) {
    if (const auto found = active->values.find(std::string(key)); found != active->values.end()) {
      return {found->second, ConfigValue::Source::Remote};
    }
  }
  if (const auto found = defaults_.find(std::string(key)); found != defaults_.end()) {
    return {found->second, ConfigValue::Source::Default};
  }
  return {};
}
