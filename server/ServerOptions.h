// What a reference server needs to run: where it listens, the API token, where players are stored,
// the content folder, the story seed, the remote values and whether it serves the cloud stand-ins.
// Filled from built-in development defaults, then a TOML settings file, then the command line.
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
  std::string dataDir;  // players.sqlite and cloud.sqlite live here; empty keeps them in memory only
  // postgresql://... keeps players and cloud data in that database, which several servers may share
  // (dataDir is then not used for them). Holds the database password: never logged.
  std::string databaseUrl;
  int databasePool = 8;    // connections to PostgreSQL at most
  std::string contentDir;  // the folder holding story/ and game-images/
  std::string webRoot;     // a built web page served beside the API (one port only); empty: none
  std::string webSettings;  // a TOML file of more settings handed to the page with the server's own
  std::uint64_t seed = 1;
  std::int64_t criticalVersion = 111;  // remote value "critical_version"
  std::int64_t customState = 0;        // remote value "custom_state"
  bool accessLog = true;
  int threads = 8;                // threads kept ready while no connection comes
  int maxConnections = 1000;      // open at once; one more is answered 503
  int requestDeadlineMs = 10000;  // for a request's whole head and body
  int keepAliveMs = 5000;         // a kept-alive connection quiet this long is closed
  // A connection whose client asks again this soon after an answer looks for the next request without
  // sleeping for as long (0: never). Worth it for one quick client only: each costs a thread awake.
  int answerSpinUs = 0;
  // The cloud stand-ins (save nodes, sign-in and refresh, game-service sign-in) on the API port.
  bool cloud = true;
  bool cloudDevelopmentMode = false;               // every signed-in user may reach the shared "Saves/dev" node
  std::int64_t idTokenLifetime = 3600;             // seconds
  std::int64_t refreshTokenLifetime = 30 * 86400;  // seconds

  // Built-in defaults: one free loopback port, the project's content folder, players in memory, and
  // the next request of the one client looked for awake for 2 ms after each answer.
  static ServerOptions InProcess();

  // Takes the keys of the [server] table that are present: host, port, api_port, story_port,
  // api_token, data_dir, database_url, database_pool, content_dir, seed, critical_version, custom_state,
  // access_log, threads, max_connections, request_deadline_ms, keep_alive_ms, cloud, id_token_lifetime,
  // refresh_token_lifetime.
  void Apply(const Settings& settings);
};
