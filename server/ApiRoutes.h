// The API server: player creation and reset, the state by number, quest and location pages, the
// item list, the per-player purchase and removal, and the packs' change dates.
#pragma once

namespace httplib {
class Server;
}  // namespace httplib
struct ServerContext;

namespace ApiRoutes {
void Register(httplib::Server& server, ServerContext& context);
}  // namespace ApiRoutes
