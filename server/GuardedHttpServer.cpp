#include "server/GuardedHttpServer.h"

#include <fmt/format.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <functional>
#include <list>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>

#include "platform/log/Log.h"
#include "server/HttpReply.h"

using Clock = std::chrono::steady_clock;

namespace {

// How often a waiting connection looks whether the server is stopping.
constexpr std::chrono::milliseconds kStopCheck{100};
// How long a thread beyond the warm ones waits for a connection before it ends.
constexpr std::chrono::seconds kSpareThreadLife{10};

// Set while the pool hands a connection over to be turned away (the pool is full).
thread_local bool turningAway = false;
// Set by the screening of a request whose connection must close after its answer.
thread_local bool closeAfterAnswer = false;
// How long a connection closed on an unread body is drained first, so that the client reads the
// answer instead of a reset.
constexpr std::chrono::milliseconds kLinger{1000};

// The work waiting for the answer to the request this thread serves; none outside a request.
thread_local std::vector<std::function<void()>>* afterAnswer = nullptr;

void RunNow(const std::function<void()>& work) {
  try {
    work();
  } catch (const std::exception& error) {
    Log::Error(std::string("Server: work after an answer failed: ") + error.what());
  }
}

// While it lives, work given to AfterAnswer waits; Run (or its end) runs what waits, in order.
class AnswerScope {
 public:
  AnswerScope() { afterAnswer = &waiting_; }
  ~AnswerScope() {
    Run();
    afterAnswer = nullptr;
  }
  AnswerScope(const AnswerScope&) = delete;
  AnswerScope& operator=(const AnswerScope&) = delete;

  void Run() {
    // Taken out one by one: work may give more, which runs after it.
    for (std::size_t i = 0; i < waiting_.size(); ++i) {
      const std::function<void()> work = std::move(waiting_[i]);
      RunNow(work);
    }
    waiting_.clear();
  }

 private:
  std::vector<std::function<void()>> waiting_;
};

// An answer written straight to the socket, where no request was read: the error body of HttpReply.
std::string CannedAnswer(int status, const char* reason, const char* message, const char* extraHeaders = "") {
  const std::string body = fmt::format(R"({{"status":{},"error":{}}})", status, HttpReply::Quote(message));
  return fmt::format(
      "HTTP/1.1 {} {}\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: {}\r\n"
      "Connection: close\r\n{}\r\n{}",
      status, reason, body.size(), extraHeaders, body);
}

// Written without waiting: a socket that does not take it at once does not get it.
void SendAtOnce(socket_t sock, const std::string& answer) {
  ::send(sock, answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
}

const std::string& LateAnswer() {
  static const std::string answer = CannedAnswer(408, "Request Timeout", "the request did not arrive in time");
  return answer;
}

std::string LargeHeadAnswer(std::size_t maxHead) {
  return CannedAnswer(431, "Request Header Fields Too Large",
                      fmt::format("the request line and headers are larger than {} bytes", maxHead).c_str());
}

// Waits until the socket is ready for `events`, the deadline passes or the server stops.
bool WaitFor(socket_t sock, short events, Clock::time_point deadline, const httplib::Server& server) {
  while (server.is_running()) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return false;
    pollfd ready{sock, events, 0};
    const int result = ::poll(&ready, 1, static_cast<int>(std::min(left, kStopCheck).count()));
    if (result > 0) return true;
    if (result < 0 && errno != EINTR) return false;
  }
  return false;
}

// Looks whether the socket has something to read (or has closed), without sleeping, until `until`;
// false when nothing came by then.
bool SpinFor(socket_t sock, Clock::time_point until) {
  do {
    pollfd ready{sock, POLLIN, 0};
    if (::poll(&ready, 1, 0) != 0) return true;
    std::this_thread::yield();  // a thread that waits for this processor goes first
  } while (Clock::now() < until);
  return false;
}

// One connection's bytes, read ahead into a buffer (the request parser reads a byte at a time), with a
// deadline and a byte allowance per request and a deadline per answer. An answer's head waits for the
// first part of its body, so that the two leave in one segment and the client wakes once for them.
class DeadlineStream final : public httplib::Stream {
 public:
  DeadlineStream(socket_t sock, const httplib::Server& server, const GuardedHttpServer::Limits& limits)
      : sock_(sock), server_(server), limits_(limits) {}

  // The request's deadline runs from `start`: when the connection came, or its first byte did.
  void BeginRequest(Clock::time_point start) {
    deadline_ = start + limits_.requestDeadline;
    allowance_ = limits_.maxHead + 2 * limits_.maxBody;  // chunked coding adds its own bytes
    read_ = written_ = head_ = 0;
    status_ = 0;
    headEnd_ = 0;
    timedOut_ = headTooLarge_ = false;
  }
  bool HasBuffered() const { return begin_ < end_; }
  bool TimedOut() const { return timedOut_; }
  bool HeadTooLarge() const { return headTooLarge_; }
  int AnswerStatus() const { return status_; }
  std::size_t BytesRead() const { return read_; }
  std::size_t BytesWritten() const { return written_; }

  // Takes in what the client has sent, without waiting; false when it has closed the connection.
  bool Fill() {
    const ssize_t n = ::recv(sock_, buffer_, sizeof buffer_, 0);
    if (n <= 0) return false;
    begin_ = 0;
    end_ = static_cast<std::size_t>(n);
    return true;
  }

  // Sends the gathered answer; false when the client does not take it in time (it is dropped then).
  bool Flush() const {
    std::size_t sent = 0;
    while (sent < gathered_.size()) {
      const ssize_t n = ::send(sock_, gathered_.data() + sent, gathered_.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n > 0) {
        sent += static_cast<std::size_t>(n);
      } else if ((n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) ||
                 !WaitFor(sock_, POLLOUT, Clock::now() + limits_.writeDeadline, server_)) {
        gathered_.clear();
        return false;
      }
    }
    gathered_.clear();
    return true;
  }

  // A request waiting on an interim answer ("100 Continue") sends its body only once that is out.
  bool is_readable() const override { return HasBuffered() || (Flush() && WaitReadable()); }
  bool is_writable() const override { return WaitFor(sock_, POLLOUT, Clock::now() + limits_.writeDeadline, server_); }

  ssize_t read(char* ptr, size_t size) override {
    if (!HasBuffered()) {
      if (read_ >= allowance_) return -1;
      if (!Flush() || !WaitReadable() || !Fill()) return -1;
    }
    std::size_t count = std::min({size, end_ - begin_, allowance_ - std::min(allowance_, read_)});
    if (count == 0) return -1;
    // Until the empty line that ends the head, every byte counts against the head's limit.
    for (std::size_t i = 0; i < count && headEnd_ < 4; ++i) {
      const char c = buffer_[begin_ + i];
      headEnd_ = c == "\r\n\r\n"[headEnd_] ? headEnd_ + 1 : (c == '\r' ? 1 : 0);
      if (++head_ > limits_.maxHead) {
        headTooLarge_ = true;
        return -1;
      }
    }
    std::copy_n(buffer_ + begin_, count, ptr);
    begin_ += count;
    read_ += count;
    return static_cast<ssize_t>(count);
  }

  ssize_t write(const char* ptr, size_t size) override {
    if (timedOut_ || headTooLarge_) {
      // The parser answers a head it could not finish with a 400 of its own; this says why instead.
      if (written_ == 0) {
        const std::string& answer = timedOut_ ? LateAnswer() : LargeHeadAnswer(limits_.maxHead);
        SendAtOnce(sock_, answer);
        status_ = timedOut_ ? 408 : 431;
      }
      written_ += size;
      return static_cast<ssize_t>(size);
    }
    // The answer's status, from the first bytes of its status line ("HTTP/1.1 400 ...").
    if (written_ == 0 && size >= 12 && std::string_view(ptr, 5) == "HTTP/") status_ = std::atoi(ptr + 9);
    if (gathered_.size() + size > kGathered && !Flush()) return -1;
    if (size <= kGathered) {
      gathered_.append(ptr, size);
      written_ += size;
      // A head waits for the first part of its body; every other part leaves as it is written.
      const bool head = size >= 5 && std::string_view(ptr, 5) == "HTTP/";
      return head || Flush() ? static_cast<ssize_t>(size) : -1;
    }
    // Too large to gather: straight to the socket, as the client takes it.
    if (!WaitFor(sock_, POLLOUT, Clock::now() + limits_.writeDeadline, server_)) return -1;
    const ssize_t n = ::send(sock_, ptr, size, MSG_NOSIGNAL);
    if (n > 0) written_ += static_cast<std::size_t>(n);
    return n;
  }

  // A connection's ends do not move: asked once.
  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    if (!remote_) remote_ = Address(::getpeername);
    ip = remote_->first;
    port = remote_->second;
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    if (!local_) local_ = Address(::getsockname);
    ip = local_->first;
    port = local_->second;
  }
  socket_t socket() const override { return sock_; }

 private:
  // The most that is gathered to leave at once.
  static constexpr std::size_t kGathered = 64 * 1024;

  bool WaitReadable() const {
    if (WaitFor(sock_, POLLIN, deadline_, server_)) return true;
    timedOut_ = Clock::now() >= deadline_;

    return false;
  }

  std::pair<std::string, int> Address(int (*get)(int, sockaddr*, socklen_t*)) const {
    std::pair<std::string, int> found{std::string(), 0};
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (get(sock_, reinterpret_cast<sockaddr*>(&address), &length) != 0) return found;
    char host[64] = {};
    if (::getnameinfo(reinterpret_cast<sockaddr*>(&address), length, host, sizeof host, nullptr, 0, NI_NUMERICHOST) ==
        0) {
      found.first = host;
    }
    if (address.ss_family == AF_INET) found.second = ntohs(reinterpret_cast<sockaddr_in*>(&address)->sin_port);
    if (address.ss_family == AF_INET6) found.second = ntohs(reinterpret_cast<sockaddr_in6*>(&address)->sin6_port);
    return found;
  }

  socket_t sock_;
  const httplib::Server& server_;
  const GuardedHttpServer::Limits& limits_;
  Clock::time_point deadline_{};
  std::size_t allowance_ = 0;
  std::size_t read_ = 0;
  std::size_t written_ = 0;  // taken from the server, gathered or sent
  std::size_t head_ = 0;
  int status_ = 0;
  int headEnd_ = 0;  // how much of "\r\n\r\n" was just read
  mutable bool timedOut_ = false;
  bool headTooLarge_ = false;
  // Room for a whole story request (a state of up to some 20 KB): one read takes it in.
  char buffer_[64 * 1024];
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  mutable std::string gathered_;
  mutable std::optional<std::pair<std::string, int>> remote_;
  mutable std::optional<std::pair<std::string, int>> local_;
};

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

std::string MediaType(const std::string& contentType) {
  std::string type = contentType.substr(0, contentType.find(';'));
  const auto first = type.find_first_not_of(" \t");
  const auto last = type.find_last_not_of(" \t");
  return first == std::string::npos ? std::string() : Lower(type.substr(first, last - first + 1));
}

}  // namespace

// Threads made as connections come, up to the limit; a connection past it is turned away on the
// accepting thread (a 503 written without waiting). Spare threads end when idle for a while.
class ConnectionPool final : public httplib::TaskQueue {
 public:
  // `held` is kept at the number of connections taken in and not yet ended.
  ConnectionPool(std::size_t most, std::size_t warm, std::atomic<std::size_t>& held)
      : most_(std::max<std::size_t>(1, most)), warm_(warm), held_(held) {}
  ~ConnectionPool() override { shutdown(); }

  void enqueue(std::function<void()> connection) override {
    std::unique_lock lock(mutex_);
    Reap();
    if (stopping_ || busy_ + jobs_.size() >= most_) {
      lock.unlock();
      turningAway = true;
      connection();
      turningAway = false;
      return;
    }
    jobs_.push_back(std::move(connection));
    held_ = busy_ + jobs_.size();
    if (idle_ < jobs_.size() && threads_.size() - finished_.size() < most_) {
      try {
        threads_.emplace_back();
        auto self = std::prev(threads_.end());
        *self = std::thread([this, self] { Work(self); });
      } catch (const std::system_error&) {
        threads_.pop_back();  // no thread to be had: the connection waits for one that frees up
      }
    }
    wake_.notify_one();
  }

  void shutdown() override {
    {
      std::lock_guard lock(mutex_);
      if (stopping_ && threads_.empty()) return;
      stopping_ = true;
    }
    wake_.notify_all();
    std::list<std::thread> all;
    {
      std::lock_guard lock(mutex_);
      all.swap(threads_);
      finished_.clear();
    }
    for (auto& thread : all) {
      if (thread.joinable()) thread.join();
    }
  }

 private:
  using Handle = std::list<std::thread>::iterator;

  void Work(Handle self) {
    std::unique_lock lock(mutex_);
    while (true) {
      ++idle_;
      const bool spare = threads_.size() - finished_.size() > warm_;
      const bool woken = wake_.wait_for(lock, spare ? kSpareThreadLife : std::chrono::hours(24 * 365),
                                        [this] { return stopping_ || !jobs_.empty(); });
      --idle_;
      if (jobs_.empty() && (stopping_ || (!woken && spare))) break;
      if (jobs_.empty()) continue;
      auto connection = std::move(jobs_.front());
      jobs_.pop_front();
      ++busy_;
      lock.unlock();
      connection();
      lock.lock();
      --busy_;
      held_ = busy_ + jobs_.size();
    }
    if (!stopping_) finished_.push_back(self);
  }

  // Joins threads that have ended on their own.
  void Reap() {
    for (Handle handle : finished_) {
      if (handle->joinable()) handle->join();
      threads_.erase(handle);
    }
    finished_.clear();
  }

  const std::size_t most_;
  const std::size_t warm_;
  std::atomic<std::size_t>& held_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  std::list<std::thread> threads_;
  std::vector<Handle> finished_;
  std::size_t idle_ = 0;
  std::size_t busy_ = 0;
  bool stopping_ = false;
};

GuardedHttpServer::GuardedHttpServer(Limits limits) : limits_(std::move(limits)) {
  set_payload_max_length(limits_.maxBody);
  set_keep_alive_max_count(limits_.maxRequestsPerConnection);
  set_keep_alive_timeout(
      std::max<time_t>(1, std::chrono::duration_cast<std::chrono::seconds>(limits_.keepAliveIdle).count()));
  new_task_queue = [this] { return new ConnectionPool(limits_.maxConnections, limits_.warmThreads, held_); };
  set_pre_routing_handler(
      [this](const httplib::Request& request, httplib::Response& response) { return Screen(request, response); });
}

GuardedHttpServer::~GuardedHttpServer() = default;

int GuardedHttpServer::Bind(const std::string& host, int port) {
  const int bound = port == 0 ? bind_to_any_port(host) : (bind_to_port(host, port) ? port : -1);
  // cpp-httplib listens with a queue of five: a burst of fresh connections would wait out SYN retries.
  if (bound > 0) ::listen(svr_sock_, SOMAXCONN);
  return bound;
}

bool GuardedHttpServer::Answer(httplib::Stream& stream) {
  closeAfterAnswer = false;
  bool closed = false;
  const AnswerScope scope;
  return process_request(stream, true, closed, [](httplib::Request&) {});
}

void GuardedHttpServer::AfterAnswer(std::function<void()> work) {
  if (afterAnswer) {
    afterAnswer->push_back(std::move(work));
  } else {
    RunNow(work);
  }
}

bool GuardedHttpServer::process_and_close_socket(socket_t sock) {
  if (turningAway) {
    static const std::string busy =
        CannedAnswer(503, "Service Unavailable", "the server is at its limit; try again", "Retry-After: 1\r\n");
    SendAtOnce(sock, busy);
  } else if (ServeConnection(sock)) {
    // The client may still be sending what was refused: take it in (and drop it) for a moment, so
    // that closing with it unread does not reset the connection under the answer.
    ::shutdown(sock, SHUT_WR);
    const auto until = Clock::now() + kLinger;
    std::size_t drained = 0;
    char sink[16384];
    while (drained < 4 * limits_.maxBody && WaitFor(sock, POLLIN, until, *this)) {
      const ssize_t n = ::recv(sock, sink, sizeof sink, 0);
      if (n <= 0) break;
      drained += static_cast<std::size_t>(n);
    }
  }
  ::shutdown(sock, SHUT_RDWR);
  ::close(sock);
  return true;
}

bool GuardedHttpServer::ServeConnection(socket_t sock) {
  const int one = 1;
  ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  DeadlineStream stream(sock, *this, limits_);
  AnswerScope scope;
  const auto accepted = Clock::now();
  bool quick = true;  // whether the client asked again within the spin of its last answer
  for (std::size_t served = 0; served < limits_.maxRequestsPerConnection && is_running(); ++served) {
    // The first request's deadline runs from the connection's start; between requests a connection
    // may stay quiet for the idle time, and the next deadline runs from its first byte.
    const auto lastAnswer = Clock::now();
    const auto quietUntil = served == 0 ? accepted + limits_.requestDeadline : lastAnswer + limits_.keepAliveIdle;
    if (!stream.HasBuffered()) {
      const bool spin = served > 0 && quick && limits_.answerSpin.count() > 0;
      if (!(spin && SpinFor(sock, lastAnswer + limits_.answerSpin)) && !WaitFor(sock, POLLIN, quietUntil, *this)) {
        return false;
      }
      quick = Clock::now() - lastAnswer < limits_.answerSpin;
      if (!stream.Fill()) return false;  // closed by the client
    }

    stream.BeginRequest(served == 0 ? accepted : Clock::now());
    closeAfterAnswer = false;
    bool closed = false;
    const bool last = served + 1 == limits_.maxRequestsPerConnection;
    const bool processed = process_request(stream, last, closed, [](httplib::Request&) {});
    const bool answered = stream.Flush() && processed;
    scope.Run();
    if (stream.TimedOut() || stream.HeadTooLarge()) {
      if (stream.BytesWritten() == 0) {
        SendAtOnce(sock, stream.TimedOut() ? LateAnswer() : LargeHeadAnswer(limits_.maxHead));
      }
      return stream.HeadTooLarge();  // the rest of a large head may still be on its way
    }
    if (!answered) return false;
    // A 400 may answer a head that could not be parsed: where the next request would start is unknown.
    if (closeAfterAnswer || stream.AnswerStatus() == 400) return true;
    if (closed) return false;
  }
  return false;
}

// Looks at a request's head before its body is read.
httplib::Server::HandlerResponse GuardedHttpServer::Screen(const httplib::Request& request,
                                                           httplib::Response& response) {
  auto refuse = [&](int status, const std::string& message) {
    HttpReply::Error(response, status, message);
    response.set_header("Connection", "close");
    // What is left of this request on the wire (a body) is never read as a request of its own.
    closeAfterAnswer = true;
    return HandlerResponse::Handled;
  };
  const std::size_t lengths = request.get_header_value_count("Content-Length");
  const std::size_t codings = request.get_header_value_count("Transfer-Encoding");
  if (lengths > 1) return refuse(400, "more than one Content-Length");
  if (codings > 1) return refuse(400, "more than one Transfer-Encoding");
  if (lengths == 1 && codings == 1) return refuse(400, "both Content-Length and Transfer-Encoding");
  if (codings == 1 && Lower(request.get_header_value("Transfer-Encoding")) != "chunked") {
    return refuse(400, "Transfer-Encoding other than chunked");
  }
  std::uint64_t length = 0;
  if (lengths == 1) {
    const std::string text = request.get_header_value("Content-Length");
    if (text.empty() || text.size() > 19 || !std::all_of(text.begin(), text.end(), ::isdigit)) {
      return refuse(400, "Content-Length is not a length");
    }
    length = std::stoull(text);
    if (length > limits_.maxBody) {
      return refuse(413, fmt::format("the body is larger than {} bytes", limits_.maxBody));
    }
  }
  const bool body = length > 0 || codings == 1;
  const bool sends = request.method == "POST" || request.method == "PUT" || request.method == "PATCH";
  if (body || (sends && request.has_header("Content-Type"))) {
    const std::string type = MediaType(request.get_header_value("Content-Type"));
    const bool taken = std::find(limits_.bodyTypes.begin(), limits_.bodyTypes.end(), type) != limits_.bodyTypes.end() ||
                       std::find(limits_.pathBodyTypes.begin(), limits_.pathBodyTypes.end(),
                                 std::pair(request.path, type)) != limits_.pathBodyTypes.end();
    if (!taken) {
      return refuse(415, fmt::format("a body of type \"{}\" is not taken here", type));
    }
  }
  return HandlerResponse::Unhandled;
}
