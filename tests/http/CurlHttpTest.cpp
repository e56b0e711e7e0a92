// The real client against local servers on loopback: result kinds, what reaches the wire, time
// limits, refused connections, and callbacks that send, cancel or must never come.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <thread>

#include <fmt/format.h>

#include "platform/http/CurlHttp.h"
#include "platform/log/Log.h"

namespace {

using namespace std::chrono_literals;

// Drives the client the way the frame loop does until `done` holds.
void PumpUntil(IHttp& http, const std::function<bool()>& done) {
  // A failed ASSERT_LT returns from this helper only, not from the test that called it, so callers
  // must cope with a condition that never came true. The limit is longer than the 20 s for which
  // WaitForRelease may hold a server handler.
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  // The condition is tested before the first wait, so one that already holds returns without
  // pumping at all.
  while (!done()) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the request never finished";
    http.WaitForWork(100ms);
    http.Pump();
  }
}

// Every byte value, NULs included, in an order that a truncation or a shift would break.
std::string NoiseBytes(size_t count) {
  // Seeding with the length makes the content a pure function of it: the /bytes route and the test
  // each build the same bytes on their own, and nothing has to be shared between the threads to
  // compare them.
  std::mt19937 random(static_cast<unsigned>(count));
  std::string bytes(count, '\0');
  for (char& c : bytes) c = static_cast<char>(random() & 0xff);
  return bytes;
}

// Port 0 asks the system to choose a free port at bind time. Port and address are stored in
// network byte order, hence htons and htonl here and ntohs wherever a port is read back.
sockaddr_in Loopback(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

// A port that nothing listens on: taken from the system, then let go.
int UnusedPort() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address = Loopback(0);
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t size = sizeof address;
  // getsockname overwrites the port 0 in the address with the one the system chose. The socket was
  // bound but never put into listening, and it is closed before the number is returned.
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  close(fd);
  return ntohs(address.sin_port);
}

// Takes one request and keeps its bytes exactly as they came off the wire.
class RawListener {
 public:
  // The socket is already listening when the constructor returns, so a client may connect at once;
  // the backlog of one holds it until Serve accepts.
  RawListener() {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = Loopback(0);
    bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(fd_, 1);
    socklen_t size = sizeof address;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
    // Started last, because Serve uses fd_ as soon as it runs and takes no lock.
    thread_ = std::thread([this] { Serve(); });
  }
  // The order matters: shutdown ends a blocked accept, join waits until Serve has finished with
  // the descriptor, and only then is it closed. Closing first could hand the same number to
  // another socket while the thread still uses it.
  ~RawListener() {
    shutdown(fd_, SHUT_RDWR);  // wakes an accept that never got a client
    if (thread_.joinable()) thread_.join();
    close(fd_);
  }
  int Port() const { return port_; }
  // The request as received; call after the client has its answer.
  std::string Received() {
    // The join is what makes reading received_ without a mutex sound, as Serve has ended by then.
    // The joinable check lets this be called twice and lets the destructor run after it. With no
    // client it would block in accept.
    if (thread_.joinable()) thread_.join();
    return received_;
  }

 private:
  void Serve() {
    int client = accept(fd_, nullptr, nullptr);
    if (client < 0) return;
    char buffer[4096];
    // npos stands for a length not known yet, so the loop goes on reading until the blank line
    // after the headers has come in. One recv may bring half a header or headers and body
    // together.
    size_t expected = std::string::npos;
    while (received_.size() < expected) {
      ssize_t got = recv(client, buffer, sizeof buffer, 0);
      if (got <= 0) break;
      received_.append(buffer, static_cast<size_t>(got));
      size_t end = received_.find("\r\n\r\n");
      if (end == std::string::npos) continue;
      size_t length = received_.find("Content-Length: ");
      // The total is the header block, its four-byte blank line and the body. With the blank line
      // at offset 116 and a Content-Length of 27, that is 116 + 4 + 27 = 147 bytes. A match inside
      // the body, or none at all (npos), is not below `end` and counts as no body. The 16 skips
      // the header's name, colon and space; stoul stops at the line end.
      expected = end + 4 + (length < end ? std::stoul(received_.substr(length + 16)) : 0);
    }
    const std::string answer = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok";
    // Sent only once the whole request is in. MSG_NOSIGNAL turns a client that has gone away into
    // an error return instead of a SIGPIPE that would end the test process.
    send(client, answer.data(), answer.size(), MSG_NOSIGNAL);
    close(client);
  }

  int fd_ = -1;
  int port_ = 0;
  std::string received_;
  std::thread thread_;
};

// Each test gets its own server and client. The test's thread drives http_, while the handlers run
// on the server's threads; the two sides meet in received_ and released_, both guarded by mutex_.
class CurlHttpTest : public ::testing::Test {
 protected:
  struct Received {
    std::string method, body, contentType;
  };

  void SetUp() override {
    server_.set_tcp_nodelay(true);
    // 64 MiB, well above the 5 MiB upload that LargeBodiesArriveWholeBothWays sends.
    server_.set_payload_max_length(64u << 20);
    server_.Get(R"(/status/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
      const std::string code = req.matches[1];
      res.status = std::stoi(code);
      res.set_header("X-Reply", "code " + code);
      // The target exists and answers 200 with its own body, so a client that followed the
      // redirect would show up in both status and body.
      if (res.status == 301) res.set_header("Location", "/status/200");
      if (res.status != 204) res.set_content("body of " + code, "text/plain");
    });
    // The request is recorded before the answer is set, so a test that holds the answer can count
    // on finding the entry. The lock covers the shared vector only.
    auto echo = [this](const httplib::Request& req, httplib::Response& res) {
      {
        std::lock_guard lock(mutex_);
        received_.push_back({req.method, req.body, req.get_header_value("Content-Type")});
      }
      res.set_content(req.body, "application/octet-stream");
    };
    server_.Get("/echo", echo);
    server_.Post("/echo", echo);
    server_.Put("/echo", echo);
    server_.Delete("/echo", echo);
    server_.Get(R"(/bytes/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(NoiseBytes(std::stoul(req.matches[1])), "application/octet-stream");
    });
    // Holds the handler, with not even a status line sent, until Release or the 20 s limit in
    // WaitForRelease.
    server_.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
      WaitForRelease();
      res.set_content("late", "text/plain");
    });
    server_.Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
      // Status, headers and the first seven bytes go out, then the provider blocks. A chunked body
      // ends with a last chunk, which sink.done() writes, so until then the client knows that the
      // answer is incomplete.
      res.set_chunked_content_provider("text/plain", [this](size_t, httplib::DataSink& sink) {
        sink.write("partial", 7);
        WaitForRelease();
        sink.done();
        return true;
      });
    });
    // Binding happens here and not on the server thread, so port_ is known before any test builds
    // a URL from it.
    port_ = server_.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port_, 0);
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // A stop() that comes before the accept loop runs would be lost and leave it running.
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  void TearDown() override {
    http_.reset();  // closes kept-alive connections, so the server stops at once
    // Frees handlers still held in /slow or /stall. Without it the join below would wait for them
    // until their 20 s ran out.
    Release();
    server_.stop();
    thread_.join();
  }

  std::string Url(std::string_view path) const { return fmt::format("http://127.0.0.1:{}{}", port_, path); }

  // Turns the callback interface into a plain call by pumping until the answer is in. The response
  // is copied out of the callback. If PumpUntil gives up, value_or returns an empty response, and
  // the test's own checks fail instead of reading an empty optional.
  HttpResponse Run(HttpRequest request) {
    std::optional<HttpResponse> answer;
    http_->Send(std::move(request), [&](const HttpResponse& r) { answer = r; });
    PumpUntil(*http_, [&] { return answer.has_value(); });
    return answer.value_or(HttpResponse{});
  }

  void WaitForRelease() {
    std::unique_lock lock(mutex_);
    // The predicate is checked before sleeping, so a Release that came first is not missed.
    // Nothing sets released_ back to false, so after a Release the held routes answer at once for
    // the rest of that test. The limit keeps a failed test from hanging.
    released_cv_.wait_for(lock, 20s, [this] { return released_; });
  }
  void Release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    released_cv_.notify_all();
  }
  // Returns a copy, because a handler may append to the vector while the test looks at the result.
  std::vector<Received> ReceivedByServer() {
    std::lock_guard lock(mutex_);
    return received_;
  }

  // Held by pointer so that a test or TearDown can destroy the client while the server is still
  // running.
  std::unique_ptr<CurlHttp> http_ = std::make_unique<CurlHttp>();
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::mutex mutex_;
  std::condition_variable released_cv_;
  bool released_ = false;
  std::vector<Received> received_;
};

TEST_F(CurlHttpTest, StatusDecidesTheResultKindAndEveryAnswerKeepsItsBody) {
  struct Case {
    long status;
    HttpResult result;
    std::string body;
  };
  const std::vector<Case> cases = {
      {200, HttpResult::Success, "body of 200"},
      {201, HttpResult::Success, "body of 201"},
      {204, HttpResult::Success, ""},
      {301, HttpResult::ProtocolError, "body of 301"},
      {400, HttpResult::ProtocolError, "body of 400"},
      {401, HttpResult::ProtocolError, "body of 401"},
      {404, HttpResult::ProtocolError, "body of 404"},
      {500, HttpResult::ProtocolError, "body of 500"},
      {503, HttpResult::ProtocolError, "body of 503"},
  };
  // All in flight together: each answer must reach its own callback.
  std::vector<std::optional<HttpResponse>> answers(cases.size());
  // The vector has its full size before the first Send, so its elements stay put while callbacks
  // refer to them. Each callback captures its own index by value.
  for (size_t i = 0; i < cases.size(); ++i) {
    http_->Send({.url = Url(fmt::format("/status/{}", cases[i].status))},
                [&answers, i](const HttpResponse& r) { answers[i] = r; });
  }
  PumpUntil(*http_, [&] { return std::ranges::all_of(answers, [](auto& a) { return a.has_value(); }); });
  EXPECT_FALSE(http_->HasPendingWork());

  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].status);
    const HttpResponse& r = *answers[i];
    EXPECT_EQ(r.result, cases[i].result);
    EXPECT_EQ(r.status, cases[i].status);  // a 301 is reported, not followed
    EXPECT_EQ(r.body, cases[i].body);
    // The error text is empty exactly when the result is Success, so even a complete answer such
    // as a 404 must carry one.
    EXPECT_EQ(r.error.empty(), r.result == HttpResult::Success);
    auto reply = std::ranges::find(r.headers, std::string("X-Reply"), &HttpHeaders::value_type::first);
    ASSERT_NE(reply, r.headers.end());
    EXPECT_EQ(reply->second, fmt::format("code {}", cases[i].status));
  }
}

TEST_F(CurlHttpTest, MethodsCarryTheirBodiesByteForByte) {
  const std::string cyrillic = R"({"firstNameCode":"Тарвин","lastNameCode":"Ровенцев","nickName":"Ровень"})";
  // The explicit length of 4 keeps the NUL; built from the literal alone, the string would end
  // after "a". The last byte, 0xff, is not valid UTF-8, so any treatment as text would show.
  const std::string withNul("a\0b\xff", 4);
  struct Case {
    HttpMethod method;
    std::string body;
    std::string sent;  // what the server must receive
  };
  const std::vector<Case> cases = {
      {HttpMethod::Post, cyrillic, cyrillic}, {HttpMethod::Post, "", ""},   {HttpMethod::Post, withNul, withNul},
      {HttpMethod::Put, cyrillic, cyrillic},  {HttpMethod::Delete, "", ""}, {HttpMethod::Get, "ignored", ""},
  };
  // One after another on one client, whose handles are used again: nothing of a request (a DELETE's
  // method, a body) may reach the next.
  for (const auto& c : cases) {
    SCOPED_TRACE(fmt::format("{} of {} bytes", HttpMethodName(c.method), c.body.size()));
    {
      // Emptied for every case, so the size check below proves that this request arrived exactly
      // once.
      std::lock_guard lock(mutex_);
      received_.clear();
    }
    HttpResponse r = Run({.method = c.method,
                          .url = Url("/echo"),
                          .headers = {{"Content-Type", "application/json"}},
                          .body = c.body,
                          .timeout = 5s});
    ASSERT_EQ(r.result, HttpResult::Success) << r.error;
    EXPECT_EQ(r.body, c.sent);
    auto seen = ReceivedByServer();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, HttpMethodName(c.method));
    EXPECT_EQ(seen[0].body, c.sent);
    EXPECT_EQ(seen[0].contentType, "application/json");
  }
}

TEST_F(CurlHttpTest, LargeBodiesArriveWholeBothWays) {
  const size_t size = 8u << 20;
  HttpResponse download = Run({.url = Url(fmt::format("/bytes/{}", size))});
  ASSERT_EQ(download.result, HttpResult::Success) << download.error;
  // Compared inside EXPECT_TRUE because EXPECT_EQ would print both strings on failure, here
  // 8,388,608 bytes each.
  EXPECT_TRUE(download.body == NoiseBytes(size)) << "got " << download.body.size() << " bytes";

  const std::string upload = NoiseBytes(5u << 20);
  HttpResponse echoed = Run({.method = HttpMethod::Post, .url = Url("/echo"), .body = upload});
  ASSERT_EQ(echoed.result, HttpResult::Success) << echoed.error;
  EXPECT_TRUE(echoed.body == upload);
  auto seen = ReceivedByServer();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_TRUE(seen[0].body == upload);
  EXPECT_EQ(seen[0].contentType, "application/octet-stream");  // raw bytes unless told otherwise, not a form
}

TEST_F(CurlHttpTest, TimeLimitEndsARequestAsConnectionError) {
  // No answer at all, and an answer that stops halfway through its body.
  for (const char* path : {"/slow", "/stall"}) {
    SCOPED_TRACE(path);
    // The 200 ms limit is far below the 20 s hold, so only the client can end these requests. The
    // first handler is still blocked while the second path runs; TearDown frees both.
    HttpResponse r = Run({.url = Url(path), .timeout = 200ms});
    EXPECT_EQ(r.result, HttpResult::ConnectionError);
    EXPECT_NE(r.error.find("Timeout was reached"), std::string::npos) << r.error;
    EXPECT_EQ(r.body, "");  // the half body of a cut-off answer is not handed on
  }
}

TEST_F(CurlHttpTest, RequestsThatCannotBeMadeFailAsConnectionErrorInsidePump) {
  // Only the first case needs the network to fail. The last two name a live route on purpose: had
  // either request gone out, /echo would have recorded it, which the check after the loop rules
  // out.
  const std::vector<std::pair<std::string, HttpRequest>> cases = {
      {"refused", {.url = fmt::format("http://127.0.0.1:{}/x", UnusedPort()), .timeout = 5s}},
      {"not http", {.url = "file:///etc/hostname"}},
      {"malformed", {.url = "http://[::1/x"}},
      {"header splitting", {.url = Url("/echo"), .headers = {{"X-Name", "a\r\nX-Injected: b"}}}},
      {"colon in name", {.url = Url("/echo"), .headers = {{"X-A:B", "c"}}}},
  };
  for (const auto& [name, request] : cases) {
    SCOPED_TRACE(name);
    std::optional<HttpResponse> answer;
    http_->Send(request, [&](const HttpResponse& r) { answer = r; });
    // Even a request that is refused at once must be answered from Pump, so a caller never has its
    // callback run before Send has returned the id.
    EXPECT_FALSE(answer.has_value()) << "answered inside Send";
    EXPECT_TRUE(http_->HasPendingWork());
    PumpUntil(*http_, [&] { return answer.has_value(); });
    EXPECT_EQ(answer->result, HttpResult::ConnectionError);
    EXPECT_EQ(answer->status, 0);
    EXPECT_FALSE(answer->error.empty());
  }
  EXPECT_TRUE(ReceivedByServer().empty());
}

TEST(CurlHttpWire, HeadersGoOutInTheGivenOrderWithTheBodyIntact) {
  // httplib hands over parsed headers, which no longer show the order across names, so this test
  // reads the raw bytes. Declared before the client, the listener is destroyed after it.
  RawListener listener;
  CurlHttp http;
  const std::string body = "{\"nameCode\":\"Ровень\"}";
  std::optional<HttpResponse> answer;
  http.Send({.method = HttpMethod::Post,
             .url = fmt::format("http://127.0.0.1:{}/players/move", listener.Port()),
             .headers = {{"X-Zeta", "1"},
                         {"Content-Type", "application/json"},
                         {"Authorization", "t0k@n!"},
                         {"X-Empty", ""},
                         {"X-Zeta", "2"}},
             .body = body},
            [&](const HttpResponse& r) { answer = r; });
  PumpUntil(http, [&] { return answer.has_value(); });
  ASSERT_EQ(answer->result, HttpResult::Success) << answer->error;

  const std::string wire = listener.Received();
  size_t at = 0;
  for (const char* line : {"X-Zeta: 1\r\n", "Content-Type: application/json\r\n", "Authorization: t0k@n!\r\n",
                           "X-Empty:\r\n", "X-Zeta: 2\r\n"}) {
    // Each search starts where the previous match began, so a header sent too early is not found.
    // The two X-Zeta lines differ in value, which shows that both go out and that neither is
    // merged or moved.
    size_t found = wire.find(line, at);
    ASSERT_NE(found, std::string::npos) << line << " missing or out of order in:\n" << wire;
    at = found;
  }
  // The length counts bytes, not letters: 15 ASCII characters and six Cyrillic letters of two
  // bytes each make 27.
  EXPECT_NE(wire.find(fmt::format("Content-Length: {}\r\n", body.size())), std::string::npos);
  EXPECT_TRUE(wire.ends_with("\r\n\r\n" + body));
}

TEST_F(CurlHttpTest, PumpNeverWaitsForTheServerAndCallbacksRunOnThePumpingThread) {
  std::optional<std::thread::id> calledOn;
  std::string body;
  http_->Send({.url = Url("/slow")}, [&](const HttpResponse& r) {
    calledOn = std::this_thread::get_id();
    body = r.body;
  });
  // Twenty rounds that wait about 5 ms each end long before the server lets go. A Pump that
  // blocked for the answer would have set calledOn by the end of the loop.
  for (int frame = 0; frame < 20; ++frame) {
    http_->WaitForWork(5ms);
    http_->Pump();
  }
  EXPECT_FALSE(calledOn.has_value());
  EXPECT_TRUE(http_->HasPendingWork());

  Release();
  PumpUntil(*http_, [&] { return calledOn.has_value(); });
  EXPECT_EQ(*calledOn, std::this_thread::get_id());
  EXPECT_EQ(body, "late");
  EXPECT_FALSE(http_->HasPendingWork());
}

// The server works on a request while the frame that sent it goes on: on a kept-alive connection it
// leaves inside Send, though its answer still waits for a later Pump.
TEST_F(CurlHttpTest, ARequestOnAKeptAliveConnectionLeavesWhenSent) {
  // Opens the connection that the second request is meant to use again.
  ASSERT_EQ(Run({.method = HttpMethod::Post, .url = Url("/echo"), .body = "first"}).body, "first");
  std::optional<HttpResponse> answer;
  http_->Send({.method = HttpMethod::Post, .url = Url("/echo"), .body = "second"},
              [&](const HttpResponse& r) { answer = r; });
  const auto giveUp = std::chrono::steady_clock::now() + 20s;
  // Neither Pump nor WaitForWork may be called in this loop: the server's record has to grow
  // through Send alone.
  while (ReceivedByServer().size() < 2 && std::chrono::steady_clock::now() < giveUp) {
    std::this_thread::sleep_for(1ms);
  }
  ASSERT_EQ(ReceivedByServer().size(), 2u) << "the request waited for the next Pump to leave";
  EXPECT_FALSE(answer.has_value());
  PumpUntil(*http_, [&] { return answer.has_value(); });
  EXPECT_EQ(answer->body, "second");
}

// A headless run settles before each frame: every answer is in by the next Pump, handed over in the
// order the requests went out even when the later one finished first; a server that never answers holds
// the settling no longer than its limit.
TEST_F(CurlHttpTest, SettleWaitsForEveryRequestAndHandsAnswersOverInTheOrderSent) {
  std::vector<std::string> answered;
  http_->Send({.url = Url("/slow")}, [&](const HttpResponse& r) { answered.push_back(r.body); });
  http_->Send({.method = HttpMethod::Post, .url = Url("/echo"), .body = "quick"},
              [&](const HttpResponse& r) { answered.push_back(r.body); });
  http_->Settle(50ms);
  EXPECT_TRUE(http_->HasPendingWork()) << "the slow request is still on the way";

  // Settle blocks the test's thread, so the slow route has to be released from another one. It
  // waits until the quick request has reached the server, which makes the later request finish
  // first.
  std::thread release([this] {
    while (ReceivedByServer().empty()) std::this_thread::sleep_for(1ms);
    std::this_thread::sleep_for(100ms);  // the quick answer is back first
    Release();
  });
  http_->Settle(20s);
  release.join();
  EXPECT_TRUE(answered.empty()) << "answers wait for the next Pump";
  // A single Pump must deliver both answers; PumpUntil would hide an answer that came one round
  // late.
  http_->Pump();
  EXPECT_EQ(answered, (std::vector<std::string>{"late", "quick"}));
  EXPECT_FALSE(http_->HasPendingWork());
}

TEST_F(CurlHttpTest, CallbacksMaySendAndCancel) {
  int slowCalls = 0;
  std::optional<HttpResponse> followUp;
  RequestId slow = http_->Send({.url = Url("/slow")}, [&](const HttpResponse&) { ++slowCalls; });
  RequestId self = 0;
  // The callback reads `self` by reference, and the id is assigned only after Send returns. This
  // works because no callback runs inside Send.
  self = http_->Send({.url = Url("/status/200")}, [&](const HttpResponse&) {
    http_->Cancel(self);  // already finished: nothing to drop, and nothing freed under its feet
    http_->Cancel(slow);
    http_->Send({.url = Url("/status/201")}, [&](const HttpResponse& r) { followUp = r; });
  });
  PumpUntil(*http_, [&] { return followUp.has_value(); });
  EXPECT_EQ(followUp->status, 201);
  EXPECT_FALSE(http_->HasPendingWork());

  Release();
  // The server is free to answer now, so these rounds give a cancelled request's answer time to
  // arrive and be wrongly delivered.
  for (int frame = 0; frame < 10; ++frame) {
    http_->WaitForWork(10ms);
    http_->Pump();
  }
  EXPECT_EQ(slowCalls, 0);
  http_->Cancel(slow);  // long gone: nothing happens
  http_->Cancel(12345);
}

TEST_F(CurlHttpTest, CancelReachesAnAnswerAlreadyDueInTheSamePump) {
  // Both are refused before sending, so both are answered in the same Pump.
  const HttpRequest bad{.url = Url("/echo"), .headers = {{"X-Bad", "\n"}}};
  int secondCalls = 0;
  RequestId second = 0;
  // `second` is still 0 here and is captured by reference; it has its value by the time Pump runs
  // this callback. The first callback must run before the second for the cancel to matter.
  http_->Send(bad, [&](const HttpResponse&) { http_->Cancel(second); });
  second = http_->Send(bad, [&](const HttpResponse&) { ++secondCalls; });
  http_->Pump();
  EXPECT_EQ(secondCalls, 0);
  EXPECT_FALSE(http_->HasPendingWork());
}

TEST_F(CurlHttpTest, DestroyingTheClientWithRequestsInFlightDropsTheirCallbacks) {
  // The value counts callbacks that ran, and the reference count shows how many callbacks still
  // exist, since each captures its own copy of the pointer.
  auto token = std::make_shared<int>(0);
  for (const char* path : {"/slow", "/stall"}) {
    http_->Send({.url = Url(path)}, [token](const HttpResponse&) { ++*token; });
  }
  for (int frame = 0; frame < 10; ++frame) {
    http_->WaitForWork(10ms);
    http_->Pump();
  }
  // Refused but not yet pumped, so the client is destroyed with an answer due as well as with two
  // requests on the wire.
  http_->Send({.url = Url("/echo"), .headers = {{"X-Bad", "\r"}}}, [token](const HttpResponse&) { ++*token; });
  http_.reset();
  EXPECT_EQ(*token, 0);
  EXPECT_EQ(token.use_count(), 1);  // every callback, and what it holds, is released
}

TEST_F(CurlHttpTest, LogNamesMethodPathAndStatusButNoHeaderValueOrQuery) {
  const bool debugWas = Log::DebugEnabled();
  Log::SetDebugEnabled(true);
  ScopedLogCapture log;
  // The query value and the header value both contain "5ecret", so one search below covers them
  // both.
  Run({.url = Url("/status/404?token=q5ecret"), .headers = {{"Authorization", "h5ecret"}}});
  // The failing path needs its own check, as libcurl's message for a refused connection usually
  // names the host.
  Run({.url = fmt::format("http://127.0.0.1:{}/gone", UnusedPort()), .headers = {{"Authorization", "h5ecret"}}});
  // Put back before the first assertion, so a failure cannot leave debug logging on for later
  // tests.
  Log::SetDebugEnabled(debugWas);

  auto lines = log->Lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(std::ranges::any_of(lines, [](auto& l) { return l.text.find("GET /status/404") != std::string::npos; }));
  for (const auto& line : lines) {
    EXPECT_EQ(line.text.find("5ecret"), std::string::npos) << line.text;
    EXPECT_EQ(line.text.find("127.0.0.1"), std::string::npos) << line.text;
  }
}

}  // namespace
