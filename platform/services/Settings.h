// Deployment values (server addresses, the API token, service keys and ids) from a TOML settings file,
// read by dotted key: `[server] api_url = "..."` is "server.api_url". Loading merges over what is already
// there, so built-in defaults stay for keys a file leaves out; a bad file changes nothing. Values of keys
// ending in "token" or "key" are secrets: they are registered with the log, which then masks them.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct SettingsError {
  std::string source;  // the file, or the name given to a string
  int line = 0;        // 1-based; 0 when the error is not about one line (a missing file)
  int column = 0;
  std::string description;

  // "settings.toml:3:7: expected '=' ..." or "settings.toml: cannot read the file: ..."
  std::string Text() const;
};

class Settings {
 public:
  using Value = std::variant<std::string, std::int64_t, double, bool, std::vector<std::string>>;

  // The settings file looked for in the data directory when none is named.
  static constexpr const char* kFileName = "settings.toml";

  // Merges the file's values over the current ones. On failure nothing changes and the error, naming
  // the line, is logged and returned.
  std::optional<SettingsError> LoadFile(const std::string& path);
  std::optional<SettingsError> LoadString(std::string_view toml, std::string_view source = "settings");

  // Each getter gives `defaultValue` when the key is missing or holds another kind of value (logged).
  std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
  std::int64_t GetInt(std::string_view key, std::int64_t defaultValue = 0) const;
  // Integers are read as numbers too.
  double GetDouble(std::string_view key, double defaultValue = 0) const;
  bool GetBool(std::string_view key, bool defaultValue = false) const;
  std::vector<std::string> GetStringList(std::string_view key, std::vector<std::string> defaultValue = {}) const;
  bool Has(std::string_view key) const;
  // The value whatever its kind (to copy settings on); null when the key is missing.
  const Value* Find(std::string_view key) const;
  std::vector<std::string> Keys() const;

  // Sets one value (a built-in default, a command-line override); secrets are registered as on loading.
  void Set(std::string key, Value value);

  // Keys whose values never reach a log: any key ending in "token" or "key" (in any case).
  static bool IsSecretKey(std::string_view key);

 private:
  std::map<std::string, Value, std::less<>> values_;
};
