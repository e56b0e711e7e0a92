#include "story/client/PlayerKey.h"

#include <strings.h>

#include "platform/log/Log.h"
#include "platform/services/Services.h"
#include "story/records/WireHeaders.h"

namespace {

std::string KeyPath() { return Services::Paths().persistentDataPath() + "/" + PlayerKey::kFile; }

// What a server may give as a key: printable ASCII without spaces, of a sane length.
bool IsKey(const std::string& key) {
  if (key.empty() || key.size() > 256) return false;
  for (const char c : key) {
    if (c <= ' ' || c > '~') return false;
  }
  return true;
}

}  // namespace

std::string PlayerKey::Current() {
  // Read each time: a request or two a turn, and the file is the one copy.
  const auto stored = Services::Files().ReadAllText(KeyPath());
  if (!stored || !IsKey(*stored)) return {};
  Log::RegisterSecret(*stored);
  return *stored;
}

void PlayerKey::TakeFrom(const HttpResponse& response) {
  for (const auto& [name, value] : response.headers) {
    if (strcasecmp(name.c_str(), WireHeaders::kPlayerKey) != 0) continue;
    if (!IsKey(value)) {
      Log::Warning("The game server gave a player key that cannot be one; it is not kept");
      return;
    }
    Log::RegisterSecret(value);
    if (!Services::Files().WriteSecretText(KeyPath(), value)) Log::Error("The player key could not be kept");
    return;
  }
}

HttpHeaders PlayerKey::With(HttpHeaders headers) {
  if (std::string key = Current(); !key.empty()) headers.emplace_back(WireHeaders::kPlayerKey, std::move(key));
  return headers;
}
