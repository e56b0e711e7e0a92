// The connection rules of the server's HTTP layer, with limits small enough to meet in a test: a
// request's deadline for its whole head, the idle time of a kept-alive connection, the bound on open
// connections, and that slow connections do not hold up anyone else.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string_view>
#include <thread>
#include <vector>

#include "server/GuardedHttpServer.h"
#include "tests/server/RawHttp.h"

namespace {

using namespace std::chrono_literals;

// How long a test waits for what a small limit makes the server do: generous on a loaded machine, and
// short of the default limits, so that a limit left unapplied still fails the test.
std::chrono::milliseconds ShortOfTheDefaults() {
  const GuardedHttpServer::Limits defaults;
  return std::min(defaults.keepAliveIdle, defaults.requestDeadline) * 4 / 5;
}

class GuardedServer : public ::testing::Test {
 protected:
  void Start(GuardedHttpServer::Limits limits) {
    server_ = std::make_unique<GuardedHttpServer>(limits);
    server_->Get("/ping", [](const httplib::Request&, httplib::Response& response) {
      response.set_content("pong", "text/plain");
    });
    server_->Post("/echo", [](const httplib::Request& request, httplib::Response& response) {
      response.set_content(request.body, "application/json");
    });
    // An answer made as it goes: its second part waits until the test has read the first.
    server_->Get("/stream", [this](const httplib::Request&, httplib::Response& response) {
      response.set_chunked_content_provider("text/plain", [this](std::size_t offset, httplib::DataSink& sink) {
        if (offset == 0) {
          sink.write("first|", 6);
          return true;
        }
        const auto giveUp = std::chrono::steady_clock::now() + 2 * ShortOfTheDefaults();
        while (!firstRead_ && std::chrono::steady_clock::now() < giveUp) std::this_thread::sleep_for(1ms);
        sink.write("second", 6);
        sink.done();
        return true;
      });
    });
    // Work after the answer: it waits for the test to have read the answer, and counts itself.
    server_->Get("/later", [this](const httplib::Request&, httplib::Response& response) {
      GuardedHttpServer::AfterAnswer([this] {
        const auto giveUp = std::chrono::steady_clock::now() + 2 * ShortOfTheDefaults();
        while (!answerRead_ && std::chrono::steady_clock::now() < giveUp) std::this_thread::sleep_for(1ms);
        if (answerRead_) ++doneAfterAnswer_;
      });
      response.set_content("later", "text/plain");
    });
    server_->Get("/done", [this](const httplib::Request&, httplib::Response& response) {
      response.set_content(std::to_string(doneAfterAnswer_.load()), "text/plain");
    });
    port_ = server_->Bind("127.0.0.1", 0);
    ASSERT_GT(port_, 0);
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    while (!server_->is_running()) std::this_thread::sleep_for(1ms);
  }
  ~GuardedServer() override {
    for (int fd : sockets_) ::close(fd);
    if (server_) server_->stop();
    if (thread_.joinable()) thread_.join();
  }

  int Connected() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port_));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    sockets_.push_back(fd);
    return fd;
  }

  // A connection that has sent the start of a head and nothing more.
  int SlowSocket() {
    const int fd = Connected();
    ::send(fd, "GET /ping HTTP/1.1\r\nHo", 22, MSG_NOSIGNAL);
    return fd;
  }

  // Whether the server comes to hold `count` connections, waiting a generous while.
  bool Holds(std::size_t count) const {
    const auto giveUp = std::chrono::steady_clock::now() + 30s;
    while (server_->HeldConnections() != count) {
      if (std::chrono::steady_clock::now() > giveUp) {
        ADD_FAILURE() << "the server holds " << server_->HeldConnections() << " connections, not " << count;
        return false;
      }
      std::this_thread::sleep_for(1ms);
    }
    return true;
  }

  // What the server writes on the socket within `wait`, until it closes it (or, given `end`, until the
  // text read ends with it).
  static std::string ReadUntilClosed(int fd, std::chrono::milliseconds wait, std::string_view end = {}) {
    std::string text;
    char buffer[4096];
    pollfd readable{fd, POLLIN, 0};
    while ((end.empty() || !text.ends_with(end)) && ::poll(&readable, 1, static_cast<int>(wait.count())) > 0) {
      const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0) return text + "<closed>";
      text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
  }

  std::unique_ptr<GuardedHttpServer> server_;
  std::atomic<bool> firstRead_{false};
  std::atomic<bool> answerRead_{false};
  std::atomic<int> doneAfterAnswer_{0};
  std::thread thread_;
  int port_ = 0;
  std::vector<int> sockets_;
};

TEST_F(GuardedServer, AHeadTrickledPastTheDeadlineIsAnswered408AndClosed) {
  GuardedHttpServer::Limits limits;
  limits.requestDeadline = 300ms;
  Start(limits);
  const int fd = SlowSocket();
  // A byte every 100 ms would hold a per-read timeout open for ever; the deadline is for the whole head.
  // The bytes go on until the server answers, for a while short of the default deadline.
  const auto giveUp = std::chrono::steady_clock::now() + ShortOfTheDefaults();
  bool answered = false;
  while (!answered && std::chrono::steady_clock::now() < giveUp) {
    pollfd readable{fd, POLLIN, 0};
    answered = ::poll(&readable, 1, 100) > 0;
    if (!answered) ::send(fd, "s", 1, MSG_NOSIGNAL);
  }
  ASSERT_TRUE(answered) << "a byte now and then kept the head open";
  const std::string answer = ReadUntilClosed(fd, ShortOfTheDefaults());
  EXPECT_EQ(RawHttp::Status(answer), 408) << answer;
  EXPECT_NE(answer.find("<closed>"), std::string::npos);
}

TEST_F(GuardedServer, AKeptAliveConnectionThatSaysNothingIsClosedAfterTheIdleTime) {
  GuardedHttpServer::Limits limits;
  limits.keepAliveIdle = 200ms;
  Start(limits);
  const int fd = SlowSocket();
  const auto sent = std::chrono::steady_clock::now();
  ::send(fd, "st: t\r\n\r\n", 9, MSG_NOSIGNAL);
  const std::string answer = ReadUntilClosed(fd, ShortOfTheDefaults());
  EXPECT_EQ(RawHttp::Status(answer), 200);
  EXPECT_NE(answer.find("<closed>"), std::string::npos) << "the idle connection was kept";
  EXPECT_GE(std::chrono::steady_clock::now() - sent, limits.keepAliveIdle) << "closed before its idle time";
}

TEST_F(GuardedServer, SlowConnectionsHoldUpNobodyAndOneTooManyGets503) {
  GuardedHttpServer::Limits limits;
  limits.maxConnections = 12;
  limits.warmThreads = 2;
  limits.requestDeadline = 120s;  // the slow connections stay for the whole test, however slow the machine
  Start(limits);
  for (int i = 0; i < 11; ++i) SlowSocket();
  ASSERT_TRUE(Holds(11));
  EXPECT_EQ(RawHttp::Status(RawHttp::Exchange(port_, "GET /ping HTTP/1.1\r\nHost: t\r\nConnection: close\r\n\r\n")),
            200)
      << "eleven slow connections held up the twelfth";
  ASSERT_TRUE(Holds(11)) << "the answered connection was not let go";
  SlowSocket();
  ASSERT_TRUE(Holds(12));
  const std::string refused = RawHttp::Exchange(port_, "GET /ping HTTP/1.1\r\nHost: t\r\n\r\n");
  EXPECT_EQ(RawHttp::Status(refused), 503) << refused;
  EXPECT_NE(refused.find("Retry-After"), std::string::npos);
}

// Answers leave whole: each one's head and body in order, however large, one answer after another on a
// kept-alive connection that asked for several at once.
TEST_F(GuardedServer, AnswersOfAnySizeComeWholeAndInTheOrderAsked) {
  Start({});
  const std::string small = R"({"turn":1})";
  const std::string large = "\"" + std::string(300 * 1024, 'x') + "\"";  // past what an answer gathers
  auto post = [](const std::string& body) {
    return "POST /echo HTTP/1.1\r\nHost: t\r\nContent-Type: application/json\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
  };
  const std::string wire =
      RawHttp::Exchange(port_,
                        post(small) + post(large) + "GET /ping HTTP/1.1\r\nHost: t\r\n\r\n" + post(small) +
                            "GET /ping HTTP/1.1\r\nHost: t\r\nConnection: close\r\n\r\n",
                        ShortOfTheDefaults());
  std::vector<std::string> bodies;
  for (std::size_t at = 0; at < wire.size();) {
    ASSERT_EQ(RawHttp::Status(wire.substr(at, 12)), 200) << wire.substr(at, 200);
    const std::size_t headEnd = wire.find("\r\n\r\n", at);
    const std::size_t length = wire.find("Content-Length: ", at);
    ASSERT_LT(length, headEnd);
    const std::size_t size = std::stoul(wire.substr(length + 16));
    ASSERT_LE(headEnd + 4 + size, wire.size()) << "an answer was cut short";
    bodies.push_back(wire.substr(headEnd + 4, size));
    at = headEnd + 4 + size;
  }
  EXPECT_EQ(bodies, (std::vector<std::string>{small, large, "pong", small, "pong"}));
}

// A client that asks to be told before it sends its body is told at once, not when the answer it
// waits to ask for is whole.
TEST_F(GuardedServer, AClientWaitingToSendItsBodyIsToldToGoOnFirst) {
  Start({});
  const int fd = Connected();
  const std::string body = R"({"a":1})";
  const std::string head =
      "POST /echo HTTP/1.1\r\nHost: t\r\nContent-Type: application/json\r\nContent-Length: 7\r\n"
      "Expect: 100-continue\r\nConnection: close\r\n\r\n";
  ::send(fd, head.data(), head.size(), MSG_NOSIGNAL);
  const std::string interim = ReadUntilClosed(fd, ShortOfTheDefaults(), "\r\n\r\n");
  ASSERT_EQ(RawHttp::Status(interim), 100) << interim;
  ::send(fd, body.data(), body.size(), MSG_NOSIGNAL);
  const std::string answer = ReadUntilClosed(fd, ShortOfTheDefaults());
  EXPECT_EQ(RawHttp::Status(answer), 200) << answer;
  EXPECT_NE(answer.find("\r\n\r\n" + body + "<closed>"), std::string::npos) << answer;
}

// An answer made as it goes leaves as it is made: what is written reaches the client before the rest
// is made, not when the whole answer is done.
TEST_F(GuardedServer, AnAnswerMadeAsItGoesLeavesAsItIsMade) {
  Start({});
  const int fd = Connected();
  const std::string request = "GET /stream HTTP/1.1\r\nHost: t\r\nConnection: close\r\n\r\n";
  ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
  const std::string first = ReadUntilClosed(fd, ShortOfTheDefaults(), "first|\r\n");
  firstRead_ = true;
  ASSERT_TRUE(first.ends_with("first|\r\n")) << first;
  const std::string rest = ReadUntilClosed(fd, ShortOfTheDefaults());
  EXPECT_NE(rest.find("second"), std::string::npos) << rest;
  EXPECT_TRUE(rest.ends_with("<closed>")) << rest;
}

// A connection that looks for its client's next request awake answers it whether it comes at once,
// after the spin is over (asleep), or at once again after a slow one; a client that closes during the
// spin is let go.
TEST_F(GuardedServer, AConnectionLookingForItsNextRequestAwakeAnswersItSoonOrLate) {
  GuardedHttpServer::Limits limits;
  limits.answerSpin = 20ms;
  Start(limits);
  const int fd = Connected();
  const std::string ping = "GET /ping HTTP/1.1\r\nHost: t\r\n\r\n";
  for (const auto pause : {0ms, 0ms, 60ms, 0ms, 60ms, 60ms, 0ms}) {
    std::this_thread::sleep_for(pause);
    ::send(fd, ping.data(), ping.size(), MSG_NOSIGNAL);
    const std::string answer = ReadUntilClosed(fd, ShortOfTheDefaults(), "pong");
    ASSERT_EQ(RawHttp::Status(answer), 200) << "after a pause of " << pause.count() << " ms: " << answer;
    ASSERT_TRUE(answer.ends_with("pong")) << answer;
  }
  ASSERT_TRUE(Holds(1));
  ::close(fd);
  sockets_.clear();
  EXPECT_TRUE(Holds(0)) << "a connection closed during the spin was kept";
}

// Work a route leaves for after its answer runs once the answer is out, and before the connection's next
// request is read; given outside a request, it runs at once.
TEST_F(GuardedServer, WorkLeftForAfterTheAnswerRunsOnceItIsOutAndBeforeTheNextRequest) {
  Start({});
  const int fd = Connected();
  const std::string later = "GET /later HTTP/1.1\r\nHost: t\r\n\r\n";
  ::send(fd, later.data(), later.size(), MSG_NOSIGNAL);
  const std::string answer = ReadUntilClosed(fd, ShortOfTheDefaults(), "later");
  ASSERT_TRUE(answer.ends_with("later")) << "the answer waited for the work after it: " << answer;
  answerRead_ = true;
  const std::string done = "GET /done HTTP/1.1\r\nHost: t\r\n\r\n";
  ::send(fd, done.data(), done.size(), MSG_NOSIGNAL);
  const std::string count = ReadUntilClosed(fd, 2 * ShortOfTheDefaults(), "\r\n\r\n1");
  EXPECT_TRUE(count.ends_with("\r\n\r\n1")) << "the next request came before the work was done: " << count;

  bool ran = false;
  GuardedHttpServer::AfterAnswer([&ran] { ran = true; });
  EXPECT_TRUE(ran);
}

}  // namespace
