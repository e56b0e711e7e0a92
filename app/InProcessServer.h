// The game server of a run: the reference server started in-process on a free loopback port with a
// fresh token (the default), or an external one named on the command line, whose token comes from the
// environment (MORVANE_API_TOKEN) or the settings file. Either way the client's addresses and token go
// into the settings before any scene starts.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class ReferenceServer;

class GameServerConnection {
 public:
  GameServerConnection();
  ~GameServerConnection();
  GameServerConnection(const GameServerConnection&) = delete;
  GameServerConnection& operator=(const GameServerConnection&) = delete;

  // The environment variable that holds the token of an external server.
  static constexpr const char* kApiTokenVariable = "MORVANE_API_TOKEN";

  // Starts the in-process server with its cloud stand-ins (their data under `dataDir`/server) unless
  // `externalUrl` is given.
  // Returns why it could not start.
  // `developmentMode` lets the cloud stand-in serve the shared development save node.
  std::optional<std::string> Open(const std::string& externalUrl, const std::string& dataDir, std::uint64_t seed,
                                  bool developmentMode);
  void Close();

  const std::string& url() const { return url_; }

 private:
  std::unique_ptr<ReferenceServer> server_;
  std::string url_;
};

// 39 characters of letters, digits, "@" and "!", from the system's random source.
std::string FreshApiToken();
