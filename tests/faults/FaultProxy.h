// A loopback proxy that stands between the game and its server and makes the network bad on purpose:
// on the paths it is told to, a share of the requests gets a 503 or a 500 without reaching the server,
// a garbage or a cut 2xx body after the server answered, a dropped connection before or after the server
// saw the request, or a delay. Every exchange is kept, with what the server answered and whether the
// game could have read it, for the test to hold the game's later requests against.
#pragma once

#include <httplib.h>

#include <cstdint>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

class FaultProxy {
 public:
  struct Options {
    std::string upstreamHost = "127.0.0.1";
    int upstreamPort = 0;
    std::string faultPrefix = "/players/";  // only these paths meet faults
    double faultShare = 0.3;
    int longestDelayMs = 1500;
    std::uint64_t seed = 1;
  };
  struct Exchange {
    std::string method;
    std::string path;  // with the query
    std::string requestBody;
    int upstreamStatus = 0;  // 0: the server never saw it
    std::string upstreamBody;
    std::string fault;      // empty when passed through untouched
    bool readable = false;  // the game got the server's whole answer
  };

  explicit FaultProxy(Options options);
  ~FaultProxy();
  FaultProxy(const FaultProxy&) = delete;
  FaultProxy& operator=(const FaultProxy&) = delete;

  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  std::vector<Exchange> Exchanges() const;
  std::map<std::string, int> Injected() const;

  static constexpr const char* kFaultBody = "injected fault";

 private:
  void Handle(const httplib::Request& request, httplib::Response& response);
  std::string PickFault(const std::string& path);
  void Record(Exchange exchange);

  Options options_;
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  mutable std::mutex mutex_;
  std::mt19937_64 random_;
  std::vector<Exchange> exchanges_;
  std::map<std::string, int> injected_;
};
