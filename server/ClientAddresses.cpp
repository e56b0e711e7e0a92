/*
 * Fills the client's settings from two base addresses: the story key gets its own, the others get
 * the API address, some with a route prefix appended.
 */
#include "server/ClientAddresses.h"

#include <utility>

#include "platform/services/Settings.h"
#include "server/cloud/CloudRoutes.h"

void PointClientAtServer(Settings& settings, const std::string& api, const std::string& story, bool keepExisting) {
  const std::pair<const char*, std::string> addresses[] = {
      {"server.api_url", api},
      {"server.story_url", story},
      {"server.pack_store_url", api},
      {"server.content_url", api},
      {"server.world_time_url", api},
      {"server.remote_config_url", api + "/remote-config"},
      {"server.game_service_url", api + CloudRoutes::kGameServicePrefix},
      {"cloud.database_url", api + CloudRoutes::kDatabasePrefix},
      {"cloud.auth_url", api + CloudRoutes::kSignInPrefix},
  };
  // Without keepExisting the second test is not reached, and each key is overwritten.
  for (const auto& [key, value] : addresses) {
    if (!keepExisting || !settings.Has(key)) settings.Set(key, value);
  }
}
