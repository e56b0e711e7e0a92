/*
 * Forwards each request to the upstream server and, for a random share of them, spoils the
 * exchange on the way. Handle runs on the server's worker threads: it asks PickFault for a fault,
 * answers at once or calls upstream, shapes the reply and passes the exchange to Record. The
 * generator, the exchanges and the counts are shared between workers and guarded by `mutex_`.
 */
#include "tests/faults/FaultProxy.h"

#include <strings.h>

#include <chrono>

namespace {

// Each name is equally likely, so a share of 0.3 gives each about 4.3% of the matching requests.
// Handle compares these strings, and a name without a branch there would pass through as an
// ordinary answer.
constexpr const char* kFaults[] = {"503", "500", "garbage", "cut", "drop-before", "drop-after", "delay"};

bool Hop(const std::string& name) {
  // Headers that belong to one connection, not to the request carried.
  for (const char* hop : {"Connection", "Keep-Alive", "Transfer-Encoding", "Content-Length", "Host", "REMOTE_ADDR",
                          "REMOTE_PORT", "LOCAL_ADDR", "LOCAL_PORT", "Accept-Encoding"}) {
    if (strcasecmp(name.c_str(), hop) == 0) return true;
  }
  return false;
}

}  // namespace

// `random_` is seeded from `options_`, not from the moved-from parameter, which works because
// `options_` is declared first.
FaultProxy::FaultProxy(Options options) : options_(std::move(options)), random_(options_.seed) {
  server_.set_tcp_nodelay(true);
  server_.new_task_queue = [] { return new httplib::ThreadPool(16); };
  auto handle = [this](const httplib::Request& request, httplib::Response& response) { Handle(request, response); };
  server_.Get(".*", handle);
  server_.Post(".*", handle);
  server_.Put(".*", handle);
  server_.Delete(".*", handle);
  port_ = server_.bind_to_any_port("127.0.0.1");
  thread_ = std::thread([this] { server_.listen_after_bind(); });
  while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

FaultProxy::~FaultProxy() {
  // The thread must be joined before it is destroyed, and it returns only once stop() has ended
  // the listening.
  server_.stop();
  thread_.join();
}

std::vector<FaultProxy::Exchange> FaultProxy::Exchanges() const {
  const std::lock_guard lock(mutex_);
  return exchanges_;
}

std::map<std::string, int> FaultProxy::Injected() const {
  const std::lock_guard lock(mutex_);
  return injected_;
}

std::string FaultProxy::PickFault(const std::string& path) {
  if (path.rfind(options_.faultPrefix, 0) != 0) return {};
  const std::lock_guard lock(mutex_);
  // The draw lies in [0, 1), so a share of 0 never injects and a share of 1 always does. Paths
  // outside the prefix return earlier and use up no random numbers.
  if (std::uniform_real_distribution<double>(0, 1)(random_) >= options_.faultShare) return {};
  std::string fault = kFaults[std::uniform_int_distribution<std::size_t>(0, std::size(kFaults) - 1)(random_)];
  ++injected_[fault];
  return fault;
}

void FaultProxy::Record(Exchange exchange) {
  const std::lock_guard lock(mutex_);
  exchanges_.push_back(std::move(exchange));
}

void FaultProxy::Handle(const httplib::Request& request, httplib::Response& response) {
  const std::string target = request.target;  // the path and query as the game sent them
  Exchange exchange{request.method, target, request.body, 0, {}, PickFault(request.path), false};
  // Refers into `exchange`, so it must not be read once Record has been given the moved exchange.
  const std::string& fault = exchange.fault;

  if (fault == "503" || fault == "500") {
    response.status = fault == "503" ? 503 : 500;
    response.set_content(kFaultBody, "text/plain");
    Record(std::move(exchange));
    return;
  }
  if (fault == "drop-before") {
    Record(std::move(exchange));
    // Promises one byte and then fails to deliver it, so the connection breaks off.
    // `upstreamStatus` stays 0 because the server was never called.
    response.set_content_provider(1, "application/json",
                                  [](std::size_t, std::size_t, httplib::DataSink&) { return false; });
    return;
  }
  if (fault == "delay") {
    int ms = 0;
    {
      // The lock covers only the draw; holding it through the sleep would stall the other workers.
      const std::lock_guard lock(mutex_);
      ms = std::uniform_int_distribution<int>(100, options_.longestDelayMs)(random_);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }

  httplib::Client upstream(options_.upstreamHost, options_.upstreamPort);
  upstream.set_read_timeout(std::chrono::seconds(30));
  httplib::Headers headers;
  for (const auto& [name, value] : request.headers) {
    if (!Hop(name)) headers.emplace(name, value);
  }
  const std::string type = request.get_header_value("Content-Type");
  httplib::Result answer = request.method == "GET"    ? upstream.Get(target, headers)
                           : request.method == "POST" ? upstream.Post(target, headers, request.body, type)
                           : request.method == "PUT"  ? upstream.Put(target, headers, request.body, type)
                                                      : upstream.Delete(target, headers, request.body, type);
  if (!answer) {
    response.status = 502;
    response.set_content("the server is unreachable", "text/plain");
    Record(std::move(exchange));
    return;
  }
  exchange.upstreamStatus = answer->status;
  exchange.upstreamBody = answer->body;
  response.status = answer->status;
  for (const auto& [name, value] : answer->headers) {
    // Content-Type is left out here because set_content and set_content_provider below set it.
    if (!Hop(name) && strcasecmp(name.c_str(), "Content-Type") != 0) response.set_header(name, value);
  }
  const std::string answerType = answer->get_header_value("Content-Type");
  const bool success = answer->status >= 200 && answer->status < 300;
  // Only 2xx bodies are spoiled. A failed answer drawn for "garbage" or "cut" goes through whole
  // and counts as readable, while "drop-after" breaks off whatever the status.
  if (success && fault == "garbage") {
    response.set_content("<html>502 Bad Gateway</html>", "application/json");
  } else if (success && fault == "cut") {
    // The length promised, half the body sent, then the connection closed.
    const std::string body = answer->body;
    response.set_content_provider(body.size(), answerType.empty() ? "application/json" : answerType,
                                  [body](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                    if (offset == 0) sink.write(body.data(), body.size() / 2);
                                    return false;
                                  });
  } else if (fault == "drop-after") {
    response.set_content_provider(1, "application/json",
                                  [](std::size_t, std::size_t, httplib::DataSink&) { return false; });
  } else {
    response.set_content(answer->body, answerType.empty() ? "application/json" : answerType);
    exchange.readable = true;
  }
  Record(std::move(exchange));
}
