// Any bytes as a request to the game server: through its request parsing, the screening of heads and
// every route (API, story, packs, pictures, world time, remote values, the cloud stand-ins), without a
// socket. Nothing crashes, no handler throws (a throw is answered "internal error"), and whatever is
// answered starts with a status line.
#include <httplib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "platform/log/Log.h"
#include "server/GuardedHttpServer.h"
#include "server/ReferenceServer.h"

namespace {

// The fuzzer's bytes as the request, and the answer kept.
class BytesStream final : public httplib::Stream {
 public:
  explicit BytesStream(std::string_view input) : input_(input) {}

  bool is_readable() const override { return at_ < input_.size(); }
  bool is_writable() const override { return true; }
  ssize_t read(char* ptr, size_t size) override {
    if (at_ >= input_.size()) return -1;
    const std::size_t count = std::min(size, input_.size() - at_);
    std::copy_n(input_.data() + at_, count, ptr);
    at_ += count;
    return static_cast<ssize_t>(count);
  }
  ssize_t write(const char* ptr, size_t size) override {
    answer.append(ptr, size);
    return static_cast<ssize_t>(size);
  }
  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    ip = "127.0.0.1";
    port = 40000;
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    ip = "127.0.0.1";
    port = 5000;
  }
  socket_t socket() const override { return -1; }

  std::string answer;

 private:
  std::string_view input_;
  std::size_t at_ = 0;
};

// The in-process server as the client starts it: every route on one port, the cloud stand-ins beside,
// players and cloud data in memory.
ServerOptions Options() {
  ServerOptions options = ServerOptions::InProcess();
  options.token = "Fuzz!Token@0123456789abcdefghijklmnopqr";  // the seeds carry it
  options.cloud = true;
  options.cloudDevelopmentMode = true;
  return options;
}

struct Served {
  ReferenceServer server{Options()};
  Served() {
    if (!server.Prepare().empty()) std::abort();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static std::unique_ptr<Served> served;
  static std::size_t requests = 0;
  // Created players pile up in the store: a fresh server now and then keeps the memory flat.
  if (!served || ++requests % 20'000 == 0) {
    Log::SetConsoleOutput(false);
    served.reset();
    served = std::make_unique<Served>();
  }
  BytesStream stream(std::string_view(reinterpret_cast<const char*>(data), size));
  served->server.Api()->Answer(stream);
  if (!stream.answer.empty() && stream.answer.rfind("HTTP/1.1 ", 0) != 0) std::abort();
  if (stream.answer.find(R"("error":"internal error")") != std::string::npos) std::abort();
  return 0;
}
