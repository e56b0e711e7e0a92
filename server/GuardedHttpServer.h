// The reference server's HTTP server: cpp-httplib's parsing and routing, with the connection handling
// a public server needs. cpp-httplib gives each open connection a thread of its own, so what one
// connection may hold its thread with is bounded here:
//  - a request's whole head and body must arrive within `requestDeadline` (a byte now and then does
//    not extend it), else 408 and the connection is closed; its bytes are bounded too;
//  - a kept-alive connection that sends nothing for `keepAliveIdle` is closed;
//  - a connection whose client asked again within `answerSpin` of its last answer looks for the next
//    request that long without sleeping (0: never), since a thread woken from its sleep serves late and
//    slowly; a client that takes longer is waited for asleep until it is quick again;
//  - threads are made as connections come, up to `maxConnections`; one more gets a 503 and is closed
//    at once; threads left with nothing to do end after a while;
//  - the listening queue holds a burst of fresh connections (cpp-httplib's own holds five);
//  - a request whose lengths could be read two ways (two Content-Length, Content-Length beside
//    Transfer-Encoding, a coding other than chunked, a length that is not plain digits) is refused
//    with 400 and its connection closed, so nothing can ride in its body past a balancer; a body
//    larger than `maxBody` is 413 before it is read, and a body of a type no route takes is 415.
#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class GuardedHttpServer : public httplib::Server {
 public:
  struct Limits {
    std::chrono::milliseconds requestDeadline{10'000};
    std::chrono::milliseconds keepAliveIdle{5'000};
    std::chrono::milliseconds writeDeadline{10'000};
    std::chrono::microseconds answerSpin{0};
    std::size_t maxConnections = 1000;
    std::size_t warmThreads = 8;  // threads kept while idle
    std::size_t maxBody = std::size_t{1} << 20;
    std::size_t maxHead = 16 * 1024;  // request line and headers together; past it 431
    std::size_t maxRequestsPerConnection = 1000;
    std::vector<std::string> bodyTypes{"application/json"};  // media types of the bodies the routes read
    // Media types taken on one path only (path, type): a form on the secure-token exchange.
    std::vector<std::pair<std::string, std::string>> pathBodyTypes;
  };

  explicit GuardedHttpServer(Limits limits);
  ~GuardedHttpServer() override;
  GuardedHttpServer(const GuardedHttpServer&) = delete;
  GuardedHttpServer& operator=(const GuardedHttpServer&) = delete;

  // Binds to the port (0 picks a free one) and lengthens the listening queue; the port, or -1.
  int Bind(const std::string& host, int port);

  const Limits& limits() const { return limits_; }

  // The connections the server holds now, served or waiting for a thread: what `maxConnections`
  // bounds (one turned away is not counted).
  std::size_t HeldConnections() const { return held_.load(); }

  // Reads one request from the stream and writes its answer there, through the same screening and
  // routes as a connection's requests: the way to reach the routes without a socket (the fuzzer).
  bool Answer(httplib::Stream& stream);

  // Has `work` run once the answer to the request being served is out, on its connection's thread and
  // before that connection's next request is read: what the answer need not wait for. Outside a request
  // of a GuardedHttpServer (another server, a route called directly) it runs at once.
  static void AfterAnswer(std::function<void()> work);

 private:
  bool process_and_close_socket(socket_t sock) override;
  // True when the connection ends on a refused request whose rest may still be on its way.
  bool ServeConnection(socket_t sock);
  httplib::Server::HandlerResponse Screen(const httplib::Request& request, httplib::Response& response);

  Limits limits_;
  std::atomic<std::size_t> held_{0};
};
