/*
 * Keeps the game's preferences as texts in the page's storage. Each key gets a common prefix, and
 * each value starts with a letter for its type, "i" or "s", which the getters check before reading
 * the rest. Reads go to the storage each time through Stored, as there is no cache here, and
 * writes go through Store, which logs a refusal and does not report it to the caller.
 */
#include "web/platform/WebPrefs.h"

#include <emscripten.h>
#include <fmt/format.h>

#include <charconv>
#include <cstdlib>
#include <memory>
#include <optional>

#include "platform/log/Log.h"

namespace {

// The stored text, or null when the key is missing; the caller frees it.
EM_JS(char*, JsStorageGet, (const char* key), {
  const value = MorvanePage.storage.get(UTF8ToString(key));
  if (value === null) return 0;
  const size = lengthBytesUTF8(value) + 1;
  const text = _malloc(size);
  stringToUTF8(value, text, size);
  return text;
});
// Returns the browser's refusal (a full storage), or null; the caller frees it.
EM_JS(char*, JsStorageSet, (const char* key, const char* value), {
  const refusal = MorvanePage.storage.set(UTF8ToString(key), UTF8ToString(value));
  if (refusal === null) return 0;
  const size = lengthBytesUTF8(refusal) + 1;
  const text = _malloc(size);
  stringToUTF8(refusal, text, size);
  return text;
});
EM_JS(void, JsStorageRemove, (const char* key), { MorvanePage.storage.remove(UTF8ToString(key)); });
EM_JS(void, JsStorageRemoveAll, (const char* prefix), { MorvanePage.storage.removeAll(UTF8ToString(prefix)); });

// The prefix marks the game's own entries, and DeleteAll removes by it. Every access must build
// its key here, or it would miss the stored entry.
std::string StorageKey(std::string_view key) { return std::string(WebPrefs::kPrefix).append(key); }

// Returns the raw text with its type letter; nullopt means the key is missing, which differs from
// a stored empty string.
std::optional<std::string> Stored(std::string_view key) {
  std::unique_ptr<char, decltype(&std::free)> text(JsStorageGet(StorageKey(key).c_str()), &std::free);
  if (!text) return std::nullopt;
  return std::string(text.get());
}

void Store(std::string_view key, const std::string& value) {
  std::unique_ptr<char, decltype(&std::free)> refusal(JsStorageSet(StorageKey(key).c_str(), value.c_str()),
                                                      &std::free);
  // As a failing disk on the desktop: logged, the value before stays.
  if (refusal) Log::Error(fmt::format("Could not write preference \"{}\": {}", key, refusal.get()));
}

}  // namespace

int WebPrefs::GetInt(std::string_view key, int defaultValue) const {
  const auto value = Stored(key);
  // A missing key and a value saved by SetString both give the default: "s42" is not read as 42.
  if (!value || value->empty() || (*value)[0] != 'i') return defaultValue;
  int number = 0;
  const auto [end, error] = std::from_chars(value->data() + 1, value->data() + value->size(), number);
  // The whole rest must be a number that fits an int: "i42" gives 42, while "i42x", a lone "i" and
  // an overflowing number give the default.
  return error == std::errc{} && end == value->data() + value->size() ? number : defaultValue;
}

void WebPrefs::SetInt(std::string_view key, int value) { Store(key, "i" + std::to_string(value)); }

std::string WebPrefs::GetString(std::string_view key, std::string_view defaultValue) const {
  const auto value = Stored(key);
  if (!value || value->empty() || (*value)[0] != 's') return std::string(defaultValue);
  // An empty string is stored as "s", so it comes back empty and not as the default.
  return value->substr(1);
}

void WebPrefs::SetString(std::string_view key, std::string_view value) { Store(key, "s" + std::string(value)); }

// True for either type, so GetInt may still return its default for a key that exists.
bool WebPrefs::HasKey(std::string_view key) const { return Stored(key).has_value(); }

void WebPrefs::DeleteKey(std::string_view key) { JsStorageRemove(StorageKey(key).c_str()); }

void WebPrefs::DeleteAll() { JsStorageRemoveAll(kPrefix); }
