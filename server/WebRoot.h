// A built web page of the game served from the API's own origin, so the page's requests need no
// cross-origin rules: the page's files at "/", and "/morvane-settings.toml", the settings that point the
// page's game at this server (its addresses as the page reached them, and the API token it must send).
#pragma once

#include <string>

namespace httplib {
class Server;
}  // namespace httplib
struct ServerOptions;

namespace WebRoot {
// Returns why the folder cannot be served (empty when it is).
std::string Register(httplib::Server& server, const ServerOptions& options);
}  // namespace WebRoot
