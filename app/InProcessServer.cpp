/*
 * Settles which game server a run talks to and writes its address and token into the settings.
 * Open either takes the external address it is given or starts a ReferenceServer that this object
 * owns. Failures come back as text, while an empty optional means the client settings are in
 * place. Close stops an owned server and does nothing for an external one.
 */
#include "app/InProcessServer.h"

#include <cstdlib>
#include <filesystem>
#include <random>

#include "platform/log/Log.h"
#include "platform/services/Services.h"
#include "platform/services/Settings.h"
#include "server/ClientAddresses.h"
#include "server/ReferenceServer.h"
#include "server/storage/Secrets.h"

std::string FreshApiToken() {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789@!";
  std::random_device device;
  // The bounds are inclusive: sizeof counts 64 characters and the closing zero, so 65 - 2 = 63 is
  // the last index and the zero is never picked.
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kAlphabet - 2);
  std::string token;
  for (int i = 0; i < 39; ++i) token += kAlphabet[pick(device)];
  return token;
}

GameServerConnection::GameServerConnection() = default;
GameServerConnection::~GameServerConnection() { Close(); }

std::optional<std::string> GameServerConnection::Open(const std::string& externalUrl, const std::string& dataDir,
                                                      std::uint64_t seed, bool developmentMode) {
  if (!externalUrl.empty()) {
    url_ = externalUrl;
    while (!url_.empty() && url_.back() == '/') url_.pop_back();
    Settings& settings = Services::GetSettings();
    // An external server has one base address, used for both the API and the stories.
    PointClientAtServer(settings, url_, url_, true);
    // The token never comes from the command line, where every user of the machine can read it.
    if (const char* token = std::getenv(kApiTokenVariable); token && *token) {
      settings.Set("server.api_token", std::string(token));  // registered as a secret
    } else if (!settings.Has("server.api_token")) {
      Log::Warning(std::string("No API token for the game server: set ") + kApiTokenVariable +
                   " or server.api_token in the settings file");
    }
    Log::Info("Game server " + url_);
    return std::nullopt;
  }
  ServerOptions options = ServerOptions::InProcess();
  options.token = FreshApiToken();
  options.seed = seed;
  options.dataDir = dataDir + "/server";
  options.cloudDevelopmentMode = developmentMode;
  if (std::string error = Secrets::MakeOwnerOnlyFolder(options.dataDir); !error.empty()) {
    return "The game server's data folder could not be made: " + error;
  }
  server_ = std::make_unique<ReferenceServer>(options);
  // A server that failed to start is dropped here, so a later Close finds nothing to stop.
  if (std::string error = server_->Start(); !error.empty()) {
    server_.reset();
    return "The game server could not start: " + error;
  }
  url_ = server_->ApiUrl();
  Services::GetSettings().Set("server.api_token", options.token);  // registered as a secret
  PointClientAtServer(Services::GetSettings(), url_, server_->StoryUrl(), true);
  Log::Info("Game server in-process at " + url_);
  return std::nullopt;
}

// May be called repeatedly: the destructor calls it again after an explicit Close, and by then
// server_ is null.
void GameServerConnection::Close() {
  if (server_) server_->Stop();
  server_.reset();
}
