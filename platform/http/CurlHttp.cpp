#include "platform/http/CurlHttp.h"

#include <curl/curl.h>
#include <fmt/format.h>

#include <algorithm>
#include <climits>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <unordered_map>

#include "platform/log/Log.h"

namespace {

void InitCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) throw std::runtime_error("curl_global_init failed");
  });
}

struct EasyDeleter {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct ListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// A header that could split into several lines, or that curl would read as one of its own commands,
// is refused rather than sent.
bool IsSafeHeader(const std::pair<std::string, std::string>& header) {
  const auto& [name, value] = header;
  if (name.empty()) return false;
  for (unsigned char c : name) {
    if (c <= 0x20 || c >= 0x7f || c == ':' || c == ';') return false;
  }
  return value.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos;
}

std::string Trim(std::string_view text) {
  size_t begin = text.find_first_not_of(" \t\r\n");
  if (begin == std::string_view::npos) return {};
  size_t end = text.find_last_not_of(" \t\r\n");
  return std::string(text.substr(begin, end - begin + 1));
}

struct Transfer {
  RequestId id = 0;
  HttpRequest request;
  HttpCallback onDone;
  HttpResponse response;
  std::unique_ptr<curl_slist, ListDeleter> headerList;
  std::unique_ptr<CURL, EasyDeleter> easy;  // declared last: cleaned up before the list it points to
  char errorText[CURL_ERROR_SIZE] = {};
};

// curl calls these from inside curl_multi_perform; nothing may throw through its C frames.
size_t OnBody(char* data, size_t size, size_t count, void* user) {
  try {
    static_cast<Transfer*>(user)->response.body.append(data, size * count);
    return size * count;
  } catch (...) {
    return 0;  // curl ends the transfer with a write error
  }
}

size_t OnHeaderLine(char* data, size_t size, size_t count, void* user) {
  try {
    auto& headers = static_cast<Transfer*>(user)->response.headers;
    std::string_view line(data, size * count);
    if (line.starts_with("HTTP/")) {
      headers.clear();  // a new answer begins (after a "100 Continue", say)
    } else if (size_t colon = line.find(':'); colon != std::string_view::npos && colon > 0) {
      headers.emplace_back(Trim(line.substr(0, colon)), Trim(line.substr(colon + 1)));
    }
    return size * count;
  } catch (...) {
    return 0;
  }
}

HttpResponse FailedResponse(std::string error) {
  HttpResponse response;
  response.result = HttpResult::ConnectionError;
  response.error = std::move(error);
  return response;
}

// Sets up the request on `handle` (as curl_easy_init or curl_easy_reset leaves it), which the
// transfer takes; returns an error text when the request cannot be made.
std::string Prepare(Transfer& t, std::unique_ptr<CURL, EasyDeleter> handle) {
  for (const auto& header : t.request.headers) {
    if (!IsSafeHeader(header)) return "Invalid request header";
  }
  t.easy = std::move(handle);
  if (!t.easy) return "Could not create a transfer";
  CURL* easy = t.easy.get();

  curl_slist* list = nullptr;
  auto append = [&](const std::string& line) {
    curl_slist* grown = curl_slist_append(list, line.c_str());
    if (!grown) return false;
    if (!list) t.headerList.reset(grown);  // later appends keep the same head
    list = grown;
    return true;
  };
  bool expectGiven = false, typeGiven = false;
  for (const auto& [name, value] : t.request.headers) {
    expectGiven = expectGiven || curl_strequal(name.c_str(), "Expect");
    typeGiven = typeGiven || curl_strequal(name.c_str(), "Content-Type");
    // "Name:" would tell curl to drop the header; "Name;" sends it with an empty value.
    if (!append(value.empty() ? name + ";" : name + ": " + value)) return "Out of memory";
  }
  // Without this curl waits up to a second for "100 Continue" before sending a large body.
  if (!expectGiven && !append("Expect:")) return "Out of memory";
  const auto& r = t.request;
  const bool sendsBody = r.method == HttpMethod::Post || r.method == HttpMethod::Put ||
                         (r.method == HttpMethod::Delete && !r.body.empty());
  // curl would label a body as a form, which servers parse as one and cap in size; it is raw bytes.
  if (sendsBody && !typeGiven && !append("Content-Type: application/octet-stream")) return "Out of memory";

  const long timeoutMs = std::clamp<long long>(r.timeout.count(), 0, LONG_MAX);
  CURLcode ok = CURLE_OK;
  auto set = [&](CURLoption option, auto value) {
    if (ok == CURLE_OK) ok = curl_easy_setopt(easy, option, value);
  };
  set(CURLOPT_URL, r.url.c_str());
  set(CURLOPT_PROTOCOLS_STR, "http,https");
  set(CURLOPT_FOLLOWLOCATION, 0L);
  set(CURLOPT_NOSIGNAL, 1L);
  set(CURLOPT_TIMEOUT_MS, timeoutMs);
  set(CURLOPT_PRIVATE, static_cast<void*>(&t));
  set(CURLOPT_ERRORBUFFER, t.errorText);
  set(CURLOPT_WRITEFUNCTION, &OnBody);
  set(CURLOPT_WRITEDATA, static_cast<void*>(&t));
  set(CURLOPT_HEADERFUNCTION, &OnHeaderLine);
  set(CURLOPT_HEADERDATA, static_cast<void*>(&t));
  set(CURLOPT_HTTPHEADER, t.headerList.get());
  if (r.method == HttpMethod::Get) {
    set(CURLOPT_HTTPGET, 1L);
  } else {
    if (r.method != HttpMethod::Post) set(CURLOPT_CUSTOMREQUEST, HttpMethodName(r.method).data());
    if (sendsBody) {
      set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
      set(CURLOPT_POSTFIELDS, r.body.data());
    }
  }
  if (ok != CURLE_OK) return fmt::format("Could not set the request up: {}", curl_easy_strerror(ok));
  return {};
}

void Complete(Transfer& t, CURLcode code) {
  HttpResponse& response = t.response;
  long status = 0;
  curl_easy_getinfo(t.easy.get(), CURLINFO_RESPONSE_CODE, &status);
  response.status = status;
  if (code != CURLE_OK) {
    response.result = HttpResult::ConnectionError;
    response.error = t.errorText[0] ? fmt::format("{}: {}", curl_easy_strerror(code), t.errorText)
                                    : std::string(curl_easy_strerror(code));
    response.body.clear();  // a cut-off answer is no answer
  } else {
    response.result = HttpResultForStatus(status);
    if (response.result != HttpResult::Success) response.error = fmt::format("HTTP {}", status);
  }
  Log::Debug(fmt::format("HTTP {} {} -> {} {}", HttpMethodName(t.request.method), UrlPathForLog(t.request.url), status,
                         HttpResultName(response.result)));
}

}  // namespace

struct CurlHttp::Impl {
  struct Completion {
    RequestId id;
    HttpCallback onDone;
    HttpResponse response;
  };

  // Handles kept for the next requests: a new one costs its setting up and its buffers each time.
  static constexpr std::size_t kIdleKept = 8;

  CURLM* multi = nullptr;
  RequestId lastId = 0;
  std::unordered_map<RequestId, std::unique_ptr<Transfer>> inFlight;
  std::vector<Completion> notStarted;  // refused before sending; answered in the next Pump
  std::deque<Completion> due;          // finished, callback not yet run
  std::vector<std::unique_ptr<CURL, EasyDeleter>> idle;

  // A handle with every option at curl's default; its connections stay with the multi handle.
  std::unique_ptr<CURL, EasyDeleter> Take() {
    if (idle.empty()) return std::unique_ptr<CURL, EasyDeleter>(curl_easy_init());
    auto easy = std::move(idle.back());
    idle.pop_back();
    return easy;
  }
  // Takes the transfer's handle off the multi handle and keeps it, its options reset: nothing of this
  // request (its method, body, headers, time limit) may reach the next.
  void Drop(Transfer& t) {
    curl_multi_remove_handle(multi, t.easy.get());
    if (idle.size() >= kIdleKept) return;
    curl_easy_reset(t.easy.get());
    idle.push_back(std::move(t.easy));
  }
  // Moves the transfers on as far as they go without waiting.
  void Perform() {
    int running = 0;
    curl_multi_perform(multi, &running);
  }
  // Moves the transfers on and queues the finished ones' callbacks.
  void Advance();
};

void CurlHttp::Impl::Advance() {
  Perform();
  int left = 0;
  while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
    if (message->msg != CURLMSG_DONE) continue;
    CURL* easy = message->easy_handle;
    CURLcode code = message->data.result;  // read before the handle leaves the multi
    char* owner = nullptr;
    curl_easy_getinfo(easy, CURLINFO_PRIVATE, &owner);
    auto it = inFlight.find(reinterpret_cast<Transfer*>(owner)->id);
    if (it == inFlight.end()) continue;
    Transfer& t = *it->second;
    Complete(t, code);
    Drop(t);
    due.push_back({t.id, std::move(t.onDone), std::move(t.response)});
    inFlight.erase(it);
  }
}

CurlHttp::CurlHttp() : impl_(std::make_unique<Impl>()) {
  InitCurlOnce();
  impl_->multi = curl_multi_init();
  if (!impl_->multi) throw std::runtime_error("curl_multi_init failed");
}

CurlHttp::~CurlHttp() {
  for (auto& [id, transfer] : impl_->inFlight) curl_multi_remove_handle(impl_->multi, transfer->easy.get());
  impl_->inFlight.clear();
  impl_->idle.clear();
  curl_multi_cleanup(impl_->multi);
}

RequestId CurlHttp::Send(HttpRequest request, HttpCallback onDone) {
  Impl& s = *impl_;
  auto t = std::make_unique<Transfer>();
  t->id = ++s.lastId;
  t->request = std::move(request);
  t->onDone = std::move(onDone);
  std::string problem = Prepare(*t, s.Take());
  if (problem.empty()) {
    CURLMcode added = curl_multi_add_handle(s.multi, t->easy.get());
    if (added != CURLM_OK) problem = fmt::format("Could not start the request: {}", curl_multi_strerror(added));
  }
  if (!problem.empty()) {
    Log::Debug(fmt::format("HTTP {} {} not sent", HttpMethodName(t->request.method), UrlPathForLog(t->request.url)));
    s.notStarted.push_back({t->id, std::move(t->onDone), FailedResponse(std::move(problem))});
    return t->id;
  }
  RequestId id = t->id;
  s.inFlight.emplace(id, std::move(t));
  // On a kept-alive connection the request goes out now, and the server works on it while the frame
  // goes on; what comes back is taken in by the next Pump or wait as before.
  s.Perform();
  return id;
}

void CurlHttp::Cancel(RequestId id) {
  Impl& s = *impl_;
  if (auto it = s.inFlight.find(id); it != s.inFlight.end()) {
    s.Drop(*it->second);
    s.inFlight.erase(it);
    return;
  }
  auto same = [id](const Impl::Completion& c) { return c.id == id; };
  std::erase_if(s.notStarted, same);
  std::erase_if(s.due, same);
}

void CurlHttp::Pump() {
  Impl& s = *impl_;
  for (auto& c : s.notStarted) s.due.push_back(std::move(c));
  s.notStarted.clear();

  if (!s.inFlight.empty()) s.Advance();

  // Callbacks run last, with the bookkeeping done, so they may send and cancel freely. One that
  // cancels a later finished request removes it from `due` before its turn comes.
  while (!s.due.empty()) {
    Impl::Completion c = std::move(s.due.front());
    s.due.pop_front();
    if (c.onDone) c.onDone(c.response);
  }
}

bool CurlHttp::HasPendingWork() const {
  return !impl_->inFlight.empty() || !impl_->notStarted.empty() || !impl_->due.empty();
}

void CurlHttp::WaitForWork(std::chrono::milliseconds limit) {
  Impl& s = *impl_;
  // Until an answer is whole or the limit passes: a request to a quick server then ends within the frame
  // it waits in, however its bytes happen to arrive, and a seeded headless run plays the same each time.
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!s.inFlight.empty() && s.notStarted.empty() && s.due.empty()) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
    if (left <= 0) return;
    // curl shortens the wait to its own next deadline (a time limit, a connect step).
    curl_multi_poll(s.multi, nullptr, 0, static_cast<int>(std::min<long long>(left, INT_MAX)), nullptr);
    s.Advance();
  }
}

void CurlHttp::Settle(std::chrono::milliseconds limit) {
  Impl& s = *impl_;
  // A server on this machine answers within a fraction of a millisecond. For that long the wait looks
  // again without sleeping (giving way to any thread waiting for this processor): a sleep would cost a
  // wake-up as long as the answer takes, and the thread would come back to a cold processor. Past it,
  // the wait sleeps on the sockets.
  constexpr auto kLookAgainFor = std::chrono::milliseconds(1);
  const auto start = std::chrono::steady_clock::now();
  const auto giveUp = start + limit;
  for (;;) {
    if (!s.inFlight.empty()) s.Advance();
    const auto now = std::chrono::steady_clock::now();
    if (s.inFlight.empty() || now >= giveUp) break;
    if (now - start < kLookAgainFor) {
      std::this_thread::yield();
      continue;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(giveUp - now).count();
    curl_multi_poll(s.multi, nullptr, 0, static_cast<int>(std::clamp<long long>(left, 1, 100)), nullptr);
  }
  // Answers in the order their requests went out, not the order the network finished them.
  std::stable_sort(s.due.begin(), s.due.end(),
                   [](const Impl::Completion& a, const Impl::Completion& b) { return a.id < b.id; });
}
