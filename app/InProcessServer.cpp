#include "app/InProcessServer.h"

#include <filesystem>
#include <random>

#include "platform/log/Log.h"
#include "platform/services/Services.h"
#include "server/ClientAddresses.h"
#include "server/ReferenceServer.h"
#include "server/cloud/Secrets.h"
#include "server/cloud/CloudRoutes.h"
#include "server/cloud/CloudStore.h"

std::string FreshApiToken() {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789@!";
  std::random_device device;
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
    PointClientAtServer(Services::GetSettings(), url_, url_, true);
    Log::Info("Game server " + url_);
    return std::nullopt;
  }
  ServerOptions options = ServerOptions::InProcess();
  options.token = FreshApiToken();
  options.seed = seed;
  options.dataDir = dataDir + "/server";
  if (std::string error = Secrets::MakeOwnerOnlyFolder(options.dataDir); !error.empty()) {
    return "The game server's data folder could not be made: " + error;
  }
  try {
    cloud_ = std::make_unique<CloudStore>(options.dataDir + "/cloud.sqlite");
  } catch (const std::exception& error) {
    return std::string("The cloud stand-in could not open its store: ") + error.what();
  }
  server_ = std::make_unique<ReferenceServer>(options);
  server_->AddApiRoutes(
      [store = cloud_.get(), dev = developmentMode](httplib::Server& api) { CloudRoutes::AddAll(api, *store, dev); });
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

void GameServerConnection::Close() {
  if (server_) server_->Stop();
  server_.reset();
  cloud_.reset();
}
