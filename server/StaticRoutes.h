// What the server publishes besides the story: the story packs (pack store), the item pictures
// (content server), the world time, the remote values and its health for a load balancer. Names in paths are checked
// against a strict pattern, so no request reaches a file outside the content folder.
#pragma once

#include <cstdint>
#include <string>

namespace httplib {
class Server;
}  // namespace httplib
struct ServerContext;

namespace StaticRoutes {
void Register(httplib::Server& server, const ServerContext& context);

// The world-time answer for a moment in Unix microseconds: {"datetime": "...+01:00", ...} in the
// zone of London (summer time from the last Sunday of March to the last Sunday of October, 01:00 UTC).
std::string LondonTime(std::int64_t unixMicros);
}  // namespace StaticRoutes
