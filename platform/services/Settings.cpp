/*
 * Reads TOML into a flat map from dotted key to typed value and serves it through getters with
 * defaults. A load parses and flattens into a separate map first, registers the secrets, and only
 * then merges into values_, so a parse error leaves the old values in place. The typed getters go
 * through Find and As, which tell a missing key, passed over silently, from a value of the wrong
 * kind, which is logged.
 */
#include "platform/services/Settings.h"

#include <fmt/format.h>

#include <toml++/toml.h>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/log/Log.h"

namespace {

std::string Lower(std::string_view text) {
  std::string out(text);
  // tolower is undefined for negative values other than EOF, which a plain char may hold for
  // non-ASCII bytes, hence the cast.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Registers a string, or each string of a list; both places that fill values_ call it before
// storing.
void RegisterSecrets(const std::string& key, const Settings::Value& value) {
  if (!Settings::IsSecretKey(key)) return;
  if (const auto* text = std::get_if<std::string>(&value)) Log::RegisterSecret(*text);
  if (const auto* list = std::get_if<std::vector<std::string>>(&value)) {
    for (const auto& item : *list) Log::RegisterSecret(item);
  }
}

using Flat = std::map<std::string, Settings::Value, std::less<>>;

// Walks nested tables depth first, carrying the dotted path so far: "a" inside [x.y] ends up as
// "x.y.a". An empty table leaves no entry.
void Flatten(const toml::table& table, const std::string& prefix, Flat& out) {
  for (const auto& [name, node] : table) {
    const std::string key = prefix.empty() ? std::string(name.str()) : fmt::format("{}.{}", prefix, name.str());
    if (const auto* inner = node.as_table()) {
      Flatten(*inner, key, out);
    } else if (const auto* text = node.as_string()) {
      out[key] = text->get();
    } else if (const auto* integer = node.as_integer()) {
      out[key] = integer->get();
    } else if (const auto* real = node.as_floating_point()) {
      out[key] = real->get();
    } else if (const auto* flag = node.as_boolean()) {
      out[key] = flag->get();
    } else if (const auto* array = node.as_array()) {
      // An empty list passes and is stored as an empty vector. Only the key is logged, since at
      // this point no secret of this load has been registered.
      if (!array->is_homogeneous(toml::node_type::string) && !array->empty()) {
        Log::Warning(fmt::format("Setting {} ignored: only lists of strings are read", key));
        continue;
      }
      std::vector<std::string> items;
      // The check above makes each item a string, so as_string() is not null here.
      for (const auto& item : *array) items.push_back(item.as_string()->get());
      out[key] = std::move(items);
    } else {
      // Dates and times are kept as their TOML text.
      std::ostringstream text;
      node.visit([&](const auto& leaf) { text << leaf; });
      out[key] = text.str();
    }
  }
}

template <typename T>
const T* As(const Settings::Value* value, std::string_view key, std::string_view kind) {
  if (!value) return nullptr;
  if (const T* typed = std::get_if<T>(value)) return typed;
  Log::Warning(fmt::format("Setting {} is not {}; using the default", key, kind));
  return nullptr;
}

}  // namespace

std::string SettingsError::Text() const {
  if (line <= 0) return fmt::format("{}: {}", source, description);
  return fmt::format("{}:{}:{}: {}", source, line, column, description);
}

std::optional<SettingsError> Settings::LoadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    SettingsError error{path, 0, 0, fmt::format("cannot read the file: {}", std::strerror(errno))};
    Log::Error(fmt::format("Settings not loaded: {}", error.Text()));
    return error;
  }
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The path serves as the source name, so parse errors are reported as path:line:column.
  return LoadString(text, path);
}

std::optional<SettingsError> Settings::LoadString(std::string_view toml, std::string_view source) {
  Flat loaded;
  try {
    const toml::table table = toml::parse(toml, source);
    Flatten(table, "", loaded);
  } catch (const toml::parse_error& failure) {
    SettingsError error{std::string(source), static_cast<int>(failure.source().begin.line),
                        static_cast<int>(failure.source().begin.column), std::string(failure.description())};
    Log::Error(fmt::format("Settings not loaded, keeping the previous values: {}", error.Text()));
    return error;
  }
  // Secrets first, so that no later line can show them.
  for (const auto& [key, value] : loaded) RegisterSecrets(key, value);
  // Only the values are moved out; the entries stay, so loaded.size() below still counts them.
  for (auto& [key, value] : loaded) values_.insert_or_assign(key, std::move(value));
  Log::Info(fmt::format("Settings loaded from {} ({} values)", source, loaded.size()));
  return std::nullopt;
}

// The pointer refers to the map's own entry: a later Set or load of the same key changes what it
// shows.
const Settings::Value* Settings::Find(std::string_view key) const {
  const auto it = values_.find(key);
  return it == values_.end() ? nullptr : &it->second;
}

std::string Settings::GetString(std::string_view key, std::string_view defaultValue) const {
  const auto* value = As<std::string>(Find(key), key, "a string");
  return value ? *value : std::string(defaultValue);
}

std::int64_t Settings::GetInt(std::string_view key, std::int64_t defaultValue) const {
  const auto* value = As<std::int64_t>(Find(key), key, "an integer");
  return value ? *value : defaultValue;
}

double Settings::GetDouble(std::string_view key, double defaultValue) const {
  const Value* value = Find(key);
  // Integers are tried first, since As would log a whole number such as 3 as the wrong kind; here
  // it gives 3.0. GetInt does not do the reverse: 3.0 there is logged and gives the default.
  if (const auto* integer = value ? std::get_if<std::int64_t>(value) : nullptr) return static_cast<double>(*integer);
  const auto* real = As<double>(value, key, "a number");
  return real ? *real : defaultValue;
}

bool Settings::GetBool(std::string_view key, bool defaultValue) const {
  const auto* value = As<bool>(Find(key), key, "true or false");
  return value ? *value : defaultValue;
}

std::vector<std::string> Settings::GetStringList(std::string_view key, std::vector<std::string> defaultValue) const {
  const auto* value = As<std::vector<std::string>>(Find(key), key, "a list of strings");
  return value ? *value : std::move(defaultValue);
}

bool Settings::Has(std::string_view key) const { return Find(key) != nullptr; }

// Sorted by key, as the map is.
std::vector<std::string> Settings::Keys() const {
  std::vector<std::string> keys;
  for (const auto& [key, value] : values_) keys.push_back(key);
  return keys;
}

void Settings::Set(std::string key, Value value) {
  // Must come first: the next line moves key and value away.
  RegisterSecrets(key, value);
  values_.insert_or_assign(std::move(key), std::move(value));
}

bool Settings::IsSecretKey(std::string_view key) {
  const std::string lower = Lower(key);
  // A plain suffix test on the whole dotted key: "server.API_Token" counts, "server.tokens" does
  // not.
  return lower.ends_with("token") || lower.ends_with("key");
}
