// The HTTP client as the game sees it: a request goes out from the frame loop and its answer comes
// back on the main thread inside Pump(). Result kinds follow UnityWebRequest.Result, the model the
// game's request routines are written against.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/FramePump.h"

enum class HttpMethod { Get, Post, Put, Delete };

enum class HttpResult {
  Success,          // a 2xx answer
  ConnectionError,  // no answer: refused, unreachable, time limit, broken transfer, request not made
  ProtocolError,    // an answer with any other status
};

// Ordered name, value pairs: they go out in this order, duplicates included.
using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
  HttpMethod method = HttpMethod::Get;
  std::string url{};
  HttpHeaders headers{};
  std::string body{};                    // sent as given (UTF-8 text for JSON); a GET sends none
  std::chrono::milliseconds timeout{0};  // for the whole request; 0 = no limit
};

struct HttpResponse {
  HttpResult result = HttpResult::ConnectionError;
  long status = 0;        // 0 when no answer arrived
  std::string body{};     // the bytes received; empty after a connection error
  std::string error{};    // empty on success
  HttpHeaders headers{};  // answer headers in the order received

  bool Ok() const { return result == HttpResult::Success; }
};

using RequestId = std::uint64_t;  // never 0
using HttpCallback = std::function<void(const HttpResponse&)>;

class IHttp : public IFramePump {
 public:
  // Starts a request. onDone runs once, inside a later Pump(), never inside Send.
  virtual RequestId Send(HttpRequest request, HttpCallback onDone) = 0;
  // Drops a request; its callback is never called. Unknown or finished ids are ignored.
  virtual void Cancel(RequestId id) = 0;
};

std::string_view HttpMethodName(HttpMethod method);
std::string_view HttpResultName(HttpResult result);
// Success for 2xx, ConnectionError for 0 (no answer), ProtocolError for any other status.
HttpResult HttpResultForStatus(long status);
// The path of a URL without scheme, host, credentials, query or fragment: all a log line may show.
std::string UrlPathForLog(std::string_view url);
