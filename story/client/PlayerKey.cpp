/*
 * Holds the player's key in memory as a copy of its file and adds it to outgoing headers. Reading,
 * taking and sending go through Held, which loads the file when needed.
 */
#include "story/client/PlayerKey.h"

#include <strings.h>

#include "platform/engine/Run.h"
#include "platform/log/Log.h"
#include "platform/services/Services.h"
#include "story/records/WireHeaders.h"

namespace {

std::string KeyPath() { return Services::Paths().persistentDataPath() + "/" + PlayerKey::kFile; }

// What a server may give as a key: printable ASCII without spaces, of a sane length.
bool IsKey(const std::string& key) {
  if (key.empty() || key.size() > 256) return false;
  for (const char c : key) {
    // Bytes outside ASCII fail whether char is signed or not, and so does a trailing line break.
    if (c <= ' ' || c > '~') return false;
  }
  return true;
}

}  // namespace

PlayerKey::RunPart& PlayerKey::Held() {
  RunPart& held = Run::Current().Get<RunPart>();
  const std::shared_ptr<const IFiles> files = Services::Current().files;
  std::string path = KeyPath();
  // On first use the weak pointer is empty, so the file is read; a different files service or path
  // forces a new read.
  if (held.files.lock() != files || held.path != path) {
    const auto stored = files->ReadAllText(path);
    held.key = stored && IsKey(*stored) ? *stored : std::string();
    if (!held.key.empty()) Log::RegisterSecret(held.key);
    held.files = files;
    held.path = std::move(path);
  }
  return held;
}

std::string PlayerKey::Current() { return Held().key; }

void PlayerKey::TakeFrom(const HttpResponse& response) {
  for (const auto& [name, value] : response.headers) {
    // HTTP header names ignore case. The first match decides, even when its value is refused.
    if (strcasecmp(name.c_str(), WireHeaders::kPlayerKey) != 0) continue;
    if (!IsKey(value)) {
      Log::Warning("The game server gave a player key that cannot be one; it is not kept");
      return;
    }
    Log::RegisterSecret(value);
    RunPart& held = Held();
    if (!Services::Files().WriteSecretText(held.path, value)) {
      Log::Error("The player key could not be kept");
      return;
    }
    // Changed only after the write succeeded, so memory does not run ahead of the file.
    held.key = value;
    return;
  }
}

HttpHeaders PlayerKey::With(HttpHeaders headers) {
  if (std::string key = Current(); !key.empty()) headers.emplace_back(WireHeaders::kPlayerKey, std::move(key));
  return headers;
}
