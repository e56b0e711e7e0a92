// Remote values from the reference server: a GET of the address in the setting
// "server.remote_config_url" answers one JSON object whose members are the values, for example
// {"critical_version":111,"custom_state":0}. The activated values and the time of their fetch are kept
// in a file of the persistent data directory, so a start within the minimum interval, or without a
// network, reads what was activated last instead of the bare defaults.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/remoteconfig/IRemoteConfig.h"

class HttpRemoteConfig final : public IRemoteConfig {
 public:
  static constexpr const char* kFileName = "remote-config.json";

  using Now = std::function<std::int64_t()>;  // UTC ticks

  // Empty `url`: the setting "server.remote_config_url" at each fetch. `now` defaults to the system clock.
  explicit HttpRemoteConfig(std::string url = {}, Now now = {});

  void SetConfigSettings(const RemoteConfigSettings& settings, Done done) override;
  void SetDefaults(std::map<std::string, std::string> defaults, Done done) override;
  void FetchAndActivate(Fetched done) override;
  ConfigValue GetValue(std::string_view key) const override;

  // Reads an answer body: the members of one JSON object as texts; none for anything else.
  static std::optional<std::map<std::string, std::string>> ParseValues(const std::string& body);

 private:
  struct Stored {
    std::int64_t fetchedAt = 0;
    std::map<std::string, std::string> values;
  };

  static std::string FilePath();
  static void Store(const Stored& stored);
  void LoadStored() const;
  std::string Url() const;

  std::string url_;
  Now now_;
  RemoteConfigSettings settings_;
  std::map<std::string, std::string> defaults_;
  mutable bool loaded_ = false;
  // Shared with a fetch in flight, which may answer after this object is gone.
  std::shared_ptr<std::optional<Stored>> active_ = std::make_shared<std::optional<Stored>>();
};
