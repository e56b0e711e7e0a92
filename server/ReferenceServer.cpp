/*
 * Assembles the game server from its options and runs it on background threads. Prepare loads the
 * content and opens the storage into one context, then builds the HTTP servers and registers the
 * routes on them. Start binds the ports on the caller's thread and gives each server a thread to
 * listen on. When a single port is set, the story routes join the API server; otherwise they get a
 * server of their own. The routes are handed the context by reference, so it is made before the
 * servers and destroyed after them.
 */
#include "server/ReferenceServer.h"

#include <fmt/format.h>
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <future>

#include "platform/log/Log.h"
#include "server/AnalyticsRoutes.h"
#include "server/ApiRoutes.h"
#include "server/GuardedHttpServer.h"
#include "server/HttpReply.h"
#include "server/ServerContext.h"
#include "server/StaticRoutes.h"
#include "server/StoryRoutes.h"
#include "server/WebRoot.h"
#include "server/cloud/CloudRoutes.h"
#include "server/storage/Secrets.h"

namespace {

std::unique_ptr<GuardedHttpServer> MakeServer(const ServerOptions& options) {
  GuardedHttpServer::Limits limits;
  limits.maxBody = ReferenceServer::kMaxBody;
  // Options are pulled into workable ranges: a keepAliveMs of 20 becomes 100, an answerSpinUs of
  // 250'000 becomes 100'000. The max comes before the cast, since a negative count would turn into
  // a huge size_t.
  limits.maxConnections = static_cast<std::size_t>(std::max(1, options.maxConnections));
  limits.warmThreads = static_cast<std::size_t>(std::max(1, options.threads));
  limits.requestDeadline = std::chrono::milliseconds(std::max(100, options.requestDeadlineMs));
  limits.keepAliveIdle = std::chrono::milliseconds(std::max(100, options.keepAliveMs));
  limits.answerSpin = std::chrono::microseconds(std::clamp(options.answerSpinUs, 0, 100'000));
  // The secure-token exchange takes a form, as its REST convention has it.
  if (options.cloud) limits.pathBodyTypes.emplace_back(CloudRoutes::TokenPath(), "application/x-www-form-urlencoded");
  auto server = std::make_unique<GuardedHttpServer>(limits);
  server->set_tcp_nodelay(true);
  // httplib calls this for answers with an error status. A body that a route has already written
  // is kept; a bare status gets the common JSON error.
  server->set_error_handler([](const httplib::Request&, httplib::Response& response) {
    if (!response.body.empty()) return;
    if (response.status == 413) {
      return HttpReply::Error(response, 413,
                              fmt::format("the body is larger than {} bytes", ReferenceServer::kMaxBody));
    }
    HttpReply::Error(response, response.status, response.status == 404 ? "not found" : "the request cannot be served");
  });
  // The client gets a fixed text, and the log the method and path; the exception's own message
  // goes to neither.
  server->set_exception_handler([](const httplib::Request& request, httplib::Response& response, std::exception_ptr) {
    Log::Error(fmt::format("Server fault on {} {}", request.method, request.path));
    HttpReply::Error(response, 500, "internal error");
  });
  if (options.accessLog) {
    // Method, path and status only: headers (the token) and bodies never reach the log.
    server->set_logger([](const httplib::Request& request, const httplib::Response& response) {
      Log::Info(fmt::format("{} {} {} {}", request.remote_addr, request.method, request.path, response.status));
    });
  }
  return server;
}

int Listen(GuardedHttpServer& server, const std::string& host, int port) { return server.Bind(host, port); }

}  // namespace

ReferenceServer::ReferenceServer(ServerOptions options) : options_(std::move(options)) {}

// Destroying a std::thread that is still joinable ends the process, so the threads are joined
// first.
ReferenceServer::~ReferenceServer() { Stop(); }

void ReferenceServer::AddApiRoutes(RouteHook hook) { hooks_.push_back(std::move(hook)); }

const Content* ReferenceServer::StoryContent() const { return context_ ? &context_->content : nullptr; }

std::string ReferenceServer::ApiUrl() const { return fmt::format("http://{}:{}", options_.host, apiPort_); }
std::string ReferenceServer::StoryUrl() const { return fmt::format("http://{}:{}", options_.host, storyPort_); }

bool ReferenceServer::Running() const { return api_ && api_->is_running(); }

std::string ReferenceServer::Prepare() {
  // A context means that the routes are registered already, so Start after an explicit Prepare
  // does not build everything twice.
  if (context_) return {};
  if (options_.token.empty()) return "no API token is set";
  // The story's content is read while the storage opens: the one parses its files, the other mostly waits
  // for the disk (a new database's first commits are synced).
  std::future<Result<Content>> loading =
      std::async(std::launch::async | std::launch::deferred,
                 [story = options_.contentDir + "/story"] { return Content::Load(story); });
  StorageOptions storage;
  storage.databaseUrl = options_.databaseUrl;
  storage.poolSize = options_.databasePool;
  storage.idTokenLifetime = std::chrono::seconds(std::max<std::int64_t>(1, options_.idTokenLifetime));
  storage.refreshTokenLifetime = std::chrono::seconds(std::max<std::int64_t>(1, options_.refreshTokenLifetime));
  // A database URL wins over a data folder: with both set, the folder is neither made nor passed
  // to the storage.
  if (!options_.dataDir.empty() && options_.databaseUrl.empty()) {
    // The folder holds the players' key hashes and the cloud stand-ins' token hashes: its owner's alone.
    if (std::string error = Secrets::MakeOwnerOnlyFolder(options_.dataDir); !error.empty()) return error;
    storage.dataDir = options_.dataDir;
  }
  auto opened = Storage::Open(storage);
  // Should the library have deferred the load, it runs here on this thread. Both results are in
  // before either is judged, and a content error is reported ahead of a storage error.
  Result<Content> content = loading.get();
  if (!content) return content.Error();
  if (!opened) return opened.Error();
  // A missing picture is not fatal (the client shows the item without it), but worth a line.
  for (const auto& def : content->items) {
    // An item with the name code "sword" is looked for as game-images/sword_small.png and
    // game-images/sword_large.png.
    for (const char* size : {"_small.png", "_large.png"}) {
      const auto picture = std::filesystem::path(options_.contentDir) / "game-images" / (*def.item.nameCode + size);
      if (!std::filesystem::exists(picture)) Log::Warning("Item picture missing: " + picture.string());
    }
  }
  Log::Info("Players and cloud data: " + (*opened)->Describe());
  // From here Prepare counts as done, so the failures below call Stop, which drops the context and
  // lets a later call begin afresh.
  context_ = std::make_unique<ServerContext>(options_, std::move(content).Value(), std::move(opened).Value());

  api_ = MakeServer(options_);
  ApiRoutes::Register(*api_, *context_);
  StaticRoutes::Register(*api_, *context_);
  AnalyticsRoutes::Register(*api_, *context_);
  httplib::Server* storyServer = api_.get();
  if (!options_.port) {
    story_ = MakeServer(options_);
    storyServer = story_.get();
  }
  StoryRoutes::Register(*storyServer, *context_);
  if (options_.cloud) CloudRoutes::AddAll(*api_, *context_->storage, options_.cloudDevelopmentMode);
  // httplib takes the first route that matches, in order of registration, so a hook's handler does
  // not replace a built-in one for the same method and path.
  for (const auto& hook : hooks_) hook(*api_);
  if (!options_.webRoot.empty()) {
    // The page calls the story server from its own origin: both must share the one port.
    if (story_) {
      Stop();
      return "a web page is served only when everything shares one port (--port)";
    }
    if (std::string error = WebRoot::Register(*api_, options_); !error.empty()) {
      Stop();
      return error;
    }
  }
  return {};
}

std::string ReferenceServer::Start() {
  // threads_ stays empty until every port is bound, so Start can be called again after a failure.
  if (!threads_.empty()) return "the server is already started";
  if (std::string error = Prepare(); !error.empty()) return error;
  // Binding here, before any thread exists, lets a port in use come back as an error text, and
  // makes the number known when port 0 asked for a free one.
  apiPort_ = Listen(*api_, options_.host, options_.port ? *options_.port : options_.apiPort);
  if (apiPort_ <= 0) {
    const int wanted = options_.port ? *options_.port : options_.apiPort;
    Stop();
    return fmt::format("cannot listen on {}:{}", options_.host, wanted);
  }
  storyPort_ = apiPort_;
  if (story_) {
    storyPort_ = Listen(*story_, options_.host, options_.storyPort);
    if (storyPort_ <= 0) {
      Stop();
      return fmt::format("cannot listen on {}:{}", options_.host, options_.storyPort);
    }
  }
  // The thread holds a bare pointer to the server, which stays valid because Stop joins the
  // threads before it resets the servers.
  threads_.emplace_back([server = api_.get()] { server->listen_after_bind(); });
  if (story_) threads_.emplace_back([server = story_.get()] { server->listen_after_bind(); });
  // Listening starts at once on their threads: looked for often, the wait is a few looks long.
  for (int i = 0; i < 10'000 && !(api_->is_running() && (!story_ || story_->is_running())); ++i) {
    // Ten thousand looks 100 microseconds apart bound the wait to about a second, or more where
    // sleeps overrun. httplib's stop acts on a running server, so the wait also lets a Stop right
    // after Start take hold.
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  return {};
}

// The order matters: stopping makes listen_after_bind return, so the joins can finish; then the
// servers go, and last the context their routes use. The null checks let it run on a half-prepared
// server, as Prepare and Start do when they fail.
void ReferenceServer::Stop() {
  if (api_) api_->stop();
  if (story_) story_->stop();
  for (auto& thread : threads_) {
    if (thread.joinable()) thread.join();
  }
  threads_.clear();
  story_.reset();
  api_.reset();
  context_.reset();
}
