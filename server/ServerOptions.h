// What a reference server needs to run: where it listens, the API token, where players are stored,
// the content folder, the story seed and the remote values. Filled from built-in development
// defaults, then a TOML settings file, then the command line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

class Settings;

struct ServerOptions {
  // The token of a development build, shared with the client's built-in defaults: the only place
  // it is written. Deployments set `server.api_token` in their settings file.
  static constexpr const char* kDevelopmentToken = "Dev0pMorvane!Token@Local0nly!Play2026x9";

  std::string host = "127.0.0.1";
  // Everything on one port when set (0 picks a free one); otherwise the API and story pair.
  std::optional<int> port;
  int apiPort = 5000;
  int storyPort = 5001;
  std::string token = kDevelopmentToken;
  std::string dataDir;     // players.sqlite lives here; empty keeps players in memory only
  std::string contentDir;  // the folder holding story/ and game-images/
  std::uint64_t seed = 1;
  std::int64_t criticalVersion = 111;  // remote value "critical_version"
  std::int64_t customState = 0;        // remote value "custom_state"
  bool accessLog = true;
  int threads = 8;                // threads kept ready while no connection comes
  int maxConnections = 1000;      // open at once; one more is answered 503
  int requestDeadlineMs = 10000;  // for a request's whole head and body
  int keepAliveMs = 5000;         // a kept-alive connection quiet this long is closed

  // Built-in defaults: one free loopback port, the project's content folder, players in memory.
  static ServerOptions InProcess();

  // Takes the keys of the [server] table that are present: host, port, api_port, story_port,
  // api_token, data_dir, content_dir, seed, critical_version, custom_state, access_log, threads,
  // max_connections, request_deadline_ms, keep_alive_ms.
  void Apply(const Settings& settings);
};
