// The reference game server as one object: loads and checks the content, opens the storage (SQLite
// files, or a PostgreSQL database that several servers share), and serves the API server and the story
// server (on one port or a pair) on background threads. The client starts one in-process;
// `morvane-server` runs one standalone; tests start their own. The pack store, the content server, the
// world time, the remote values and the cloud stand-ins are on the API server.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "server/ServerOptions.h"

namespace httplib {
class Server;
}  // namespace httplib
class GuardedHttpServer;
struct ServerContext;
class Content;

class ReferenceServer {
 public:
  // Extra routes for the API server; they run after the server's own routes are registered and before
  // it listens.
  using RouteHook = std::function<void(httplib::Server& api)>;

  static constexpr std::size_t kMaxBody = 1 << 20;

  explicit ReferenceServer(ServerOptions options);
  ~ReferenceServer();
  ReferenceServer(const ReferenceServer&) = delete;
  ReferenceServer& operator=(const ReferenceServer&) = delete;

  // Only before Start.
  void AddApiRoutes(RouteHook hook);

  // Loads the content, opens the player store and registers every route, without listening. Empty
  // on success, else what went wrong (bad content, an unwritable data folder). Start does it first.
  std::string Prepare();
  // Prepares (unless done) and starts listening. Empty on success, else what went wrong (bad content,
  // a port in use, an unwritable data folder).
  std::string Start();
  // Stops both servers and joins their threads; safe to call twice.
  void Stop();
  bool Running() const;

  int ApiPort() const { return apiPort_; }
  int StoryPort() const { return storyPort_; }
  std::string ApiUrl() const;
  std::string StoryUrl() const;
  const ServerOptions& Options() const { return options_; }
  // Null before Prepare.
  const Content* StoryContent() const;
  // The server of the API routes (every route, when all share one port); null before Prepare. Requests
  // can be answered through it without a socket (GuardedHttpServer::Answer).
  GuardedHttpServer* Api() const { return api_.get(); }

 private:
  ServerOptions options_;
  std::vector<RouteHook> hooks_;
  std::unique_ptr<ServerContext> context_;
  std::unique_ptr<GuardedHttpServer> api_;
  std::unique_ptr<GuardedHttpServer> story_;  // null when everything shares one port
  std::vector<std::thread> threads_;
  int apiPort_ = 0;
  int storyPort_ = 0;
};
