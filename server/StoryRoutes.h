// The story server's three requests: move, move to an event, and select a variant. Each takes the
// whole state as its body and answers with the envelopes the client reads; 400 only when the
// posted state cannot be played (unreadable, or naming an event or variant it does not have).
#pragma once

namespace httplib {
class Server;
}  // namespace httplib
struct ServerContext;

namespace StoryRoutes {
void Register(httplib::Server& server, ServerContext& context);
}  // namespace StoryRoutes
