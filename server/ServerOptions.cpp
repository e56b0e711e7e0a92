/*
 * Builds the settings a server runs with. InProcess gives a ready set for a server inside the
 * caller's own process, and Apply lays a settings table over whatever the object already holds.
 * Since Apply touches a field only when its key is present, it can be called on defaults or on an
 * earlier result, and the later call wins key by key.
 */
#include "server/ServerOptions.h"

#include "platform/services/Settings.h"

ServerOptions ServerOptions::InProcess() {
  ServerOptions options;
  options.port = 0;
  // The folder comes from a macro fixed when the program is built, so it names a path of the build
  // machine unless the caller replaces it.
  options.contentDir = MORVANE_CONTENT_DIR;
  options.accessLog = false;
  // A bot playing asks again within a millisecond or so; a player's far slower taps cost one spin.
  options.answerSpinUs = 2000;
  return options;
}

// webRoot, webSettings, cloudDevelopmentMode and answerSpinUs have no key here and keep their
// values.
void ServerOptions::Apply(const Settings& settings) {
  if (settings.Has("server.host")) host = settings.GetString("server.host", host);
  // Without the Has check an absent key would still fill the optional with 0, and the apiPort and
  // storyPort pair would never be used.
  if (settings.Has("server.port")) port = static_cast<int>(settings.GetInt("server.port", 0));
  if (settings.Has("server.api_port")) apiPort = static_cast<int>(settings.GetInt("server.api_port", apiPort));
  if (settings.Has("server.story_port")) storyPort = static_cast<int>(settings.GetInt("server.story_port", storyPort));
  if (settings.Has("server.api_token")) token = settings.GetString("server.api_token", token);
  if (settings.Has("server.data_dir")) dataDir = settings.GetString("server.data_dir", dataDir);
  if (settings.Has("server.content_dir")) contentDir = settings.GetString("server.content_dir", contentDir);
  // The cast wraps a negative seed: -1 becomes 18446744073709551615.
  if (settings.Has("server.seed")) seed = static_cast<std::uint64_t>(settings.GetInt("server.seed", 1));
  if (settings.Has("server.critical_version")) {
    criticalVersion = settings.GetInt("server.critical_version", criticalVersion);
  }
  if (settings.Has("server.custom_state")) customState = settings.GetInt("server.custom_state", customState);
  if (settings.Has("server.access_log")) accessLog = settings.GetBool("server.access_log", accessLog);
  if (settings.Has("server.threads")) threads = static_cast<int>(settings.GetInt("server.threads", threads));
  if (settings.Has("server.max_connections")) {
    maxConnections = static_cast<int>(settings.GetInt("server.max_connections", maxConnections));
  }
  if (settings.Has("server.request_deadline_ms")) {
    requestDeadlineMs = static_cast<int>(settings.GetInt("server.request_deadline_ms", requestDeadlineMs));
  }
  if (settings.Has("server.keep_alive_ms")) {
    keepAliveMs = static_cast<int>(settings.GetInt("server.keep_alive_ms", keepAliveMs));
  }
  if (settings.Has("server.database_url")) databaseUrl = settings.GetString("server.database_url");
  if (settings.Has("server.database_pool")) {
    databasePool = static_cast<int>(settings.GetInt("server.database_pool", databasePool));
  }
  if (settings.Has("server.cloud")) cloud = settings.GetBool("server.cloud", cloud);
  if (settings.Has("server.id_token_lifetime")) {
    idTokenLifetime = settings.GetInt("server.id_token_lifetime", idTokenLifetime);
  }
  if (settings.Has("server.refresh_token_lifetime")) {
    refreshTokenLifetime = settings.GetInt("server.refresh_token_lifetime", refreshTokenLifetime);
  }
}
