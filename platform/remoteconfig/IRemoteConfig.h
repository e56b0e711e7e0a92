// Remote values as the game reads them: defaults set by the game, values fetched from a remote source no
// more often than a minimum interval, and an activation that makes the fetched values the ones read.
// Completions may arrive on any thread; the game hands them over to the main thread itself.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

struct RemoteConfigSettings {
  std::int64_t minimumFetchIntervalInMilliseconds = 12 * 3600 * 1000;
  std::int64_t fetchTimeoutInMilliseconds = 30 * 1000;
};

// One value as read: the text it was stored as, and where it came from.
struct ConfigValue {
  enum class Source { Static, Default, Remote };
  std::string text;
  Source source = Source::Static;

  // The value as a 64-bit integer: 0 for a value that is not a whole number ("true" is 1).
  std::int64_t LongValue() const;
  bool BooleanValue() const;
  const std::string& StringValue() const { return text; }
};

class IRemoteConfig {
 public:
  using Done = std::function<void()>;
  using Fetched = std::function<void(bool activated)>;

  virtual ~IRemoteConfig() = default;

  virtual void SetConfigSettings(const RemoteConfigSettings& settings, Done done) = 0;
  // Values read when neither a fetched nor an activated value has the key.
  virtual void SetDefaults(std::map<std::string, std::string> defaults, Done done) = 0;
  // Fetches the remote values (or reuses the last fetch when it is younger than the minimum interval)
  // and activates them. `done` learns whether fresh values are now active; on false the values active
  // before stay.
  virtual void FetchAndActivate(Fetched done) = 0;
  virtual ConfigValue GetValue(std::string_view key) const = 0;
};
