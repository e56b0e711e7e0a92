// The cloud stand-ins' HTTP routes, each group registered on a server the caller owns, under a path
// prefix of its choice (so they can share a port with the game server's own routes):
//   the realtime database's REST subset   PUT/GET {prefix}/{node}.json?auth={ID token}
//   the sign-in exchange                  POST {prefix}/v1/accounts:signInWithServerAuthCode
//   the ID token refresh                  POST {prefix}/v1/token (grant_type=refresh_token&refresh_token=R)
//   the game service's device sign-in     POST {prefix}/games/v1/signin
// An ID token reaches only its own user's save node ("Saves/dev" too when the server runs in
// development mode). The store must outlive the server. A store that cannot be reached is a 503, which
// the client retries.
#pragma once

#include <cstddef>
#include <string>

#include "server/storage/CloudStore.h"

namespace httplib {
class Server;
}  // namespace httplib

namespace CloudRoutes {

struct DatabaseOptions {
  std::string prefix;            // for example "/cloud/db"; empty for the root
  bool developmentMode = false;  // lets every signed-in user reach "Saves/dev"
  std::size_t maxBody = 1 << 20;
};

void AddSaveNodeRoutes(httplib::Server& server, CloudStore& store, DatabaseOptions options);
void AddSignInRoutes(httplib::Server& server, CloudStore& store, const std::string& prefix);
void AddGameServiceRoutes(httplib::Server& server, CloudStore& store, const std::string& prefix);

// The prefixes under which a game server offers the stand-ins beside its own routes; the client's settings
// then read "cloud.database_url" = "{server}/cloud/db" and "cloud.auth_url" = "{server}/cloud/auth".
inline constexpr const char* kDatabasePrefix = "/cloud/db";
inline constexpr const char* kSignInPrefix = "/cloud/auth";
inline constexpr const char* kGameServicePrefix = "/cloud/games";
// The path of the secure-token exchange under kSignInPrefix: the one route that takes a form body.
std::string TokenPath();
// All three groups under those prefixes.
void AddAll(httplib::Server& server, CloudStore& store, bool developmentMode);

// Whether a node path is one the database accepts: non-empty segments without "." "$" "#" "[" "]" or
// control characters, at most 768 bytes.
bool IsNodePath(const std::string& path);

}  // namespace CloudRoutes
