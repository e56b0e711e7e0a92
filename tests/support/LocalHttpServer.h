// A real HTTP server on a free loopback port, run on its own thread for the length of a test, for
// clients that must be tested over the wire.
#pragma once

#include <httplib.h>

#include <chrono>
#include <string>
#include <thread>

class LocalHttpServer {
 public:
  httplib::Server server;

  LocalHttpServer() { server.set_tcp_nodelay(true); }
  ~LocalHttpServer() { Stop(); }

  // Call after the routes are set.
  void Start() {
    port_ = server.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server.listen_after_bind(); });
    // A stop() that comes before the accept loop runs would be lost and leave it running.
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  void Stop() {
    if (!thread_.joinable()) return;
    server.stop();
    thread_.join();
  }

  int port() const { return port_; }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  int port_ = 0;
  std::thread thread_;
};
