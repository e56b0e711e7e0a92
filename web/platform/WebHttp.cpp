/*
 * Runs the game's HTTP requests on the page's fetch. Send files the callback under a new id and
 * starts the fetch; when it ends, morvane_http_done builds the response and Finish queues it.
 * Callbacks run later, inside Pump, so an answer never interrupts the code that happens to be
 * running. An id missing from callbacks_ means the request is cancelled or already delivered, and
 * its answer is dropped.
 */
#include "web/platform/WebHttp.h"

#include <emscripten.h>
#include <nlohmann/json.hpp>

#include <string>
#include <utility>

namespace {

// The exported C function has no object to work on, so it finds the latest constructed instance
// here.
WebHttp* gCurrent = nullptr;

// Starts a fetch; its end calls morvane_http_done with the same id.
EM_JS(void, JsHttpSend,
      (double id, const char* method, const char* url, const char* headersJson, const char* body, int bodyLength,
       double timeoutMs),
      { MorvanePage.http.send(id, UTF8ToString(method), UTF8ToString(url), JSON.parse(UTF8ToString(headersJson)),
                              HEAPU8.slice(body, body + bodyLength), timeoutMs); });

// Ids cross to JavaScript as doubles, which hold whole numbers exactly up to 2^53.
EM_JS(void, JsHttpCancel, (double id), { MorvanePage.http.cancel(id); });

}  // namespace

WebHttp::WebHttp() { gCurrent = this; }

WebHttp::~WebHttp() {
  // The callbacks still waiting are dropped without being called.
  for (const auto& [id, callback] : callbacks_) JsHttpCancel(static_cast<double>(id));
  if (gCurrent == this) gCurrent = nullptr;
}

WebHttp* WebHttp::Current() { return gCurrent; }

RequestId WebHttp::Send(HttpRequest request, HttpCallback onDone) {
  const RequestId id = next_++;
  nlohmann::json headers = nlohmann::json::array();
  // An array of [name, value] pairs, unlike an object, keeps repeated names and their order.
  for (const auto& [name, value] : request.headers) headers.push_back({name, value});
  const std::string body = request.method == HttpMethod::Get ? std::string() : std::move(request.body);
  // Registered before the fetch starts, since Finish discards answers whose id it does not know.
  callbacks_.emplace(id, std::move(onDone));
  // The body may be a local string because the page's side slices its own copy before this call
  // returns. Invalid UTF-8 in a header is replaced; by default dump would throw.
  JsHttpSend(static_cast<double>(id), std::string(HttpMethodName(request.method)).c_str(), request.url.c_str(),
             headers.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).c_str(), body.data(),
             static_cast<int>(body.size()), static_cast<double>(request.timeout.count()));
  return id;
}

void WebHttp::Cancel(RequestId id) {
  // An unknown or delivered id does nothing. An answer already queued stays in finished_ until
  // Pump skips it.
  if (callbacks_.erase(id) > 0) JsHttpCancel(static_cast<double>(id));
}

void WebHttp::Finish(RequestId id, HttpResponse response) {
  if (callbacks_.count(id) > 0) finished_.emplace_back(id, std::move(response));
}

void WebHttp::Pump() {
  std::vector<std::pair<RequestId, HttpResponse>> done;
  // Swapping the list out lets callbacks send or cancel requests during the loop; answers queued
  // meanwhile wait for the next Pump.
  done.swap(finished_);
  for (auto& [id, response] : done) {
    auto it = callbacks_.find(id);
    if (it == callbacks_.end()) continue;  // cancelled meanwhile
    HttpCallback callback = std::move(it->second);
    // Erased before the call, so inside its own callback the request no longer counts as pending
    // and cancelling it does nothing.
    callbacks_.erase(it);
    if (callback) callback(response);
  }
}

// The page's fetch has ended: status 0 with an error text when no answer came.
extern "C" EMSCRIPTEN_KEEPALIVE void morvane_http_done(double id, int status, const char* body, int bodyLength,
                                                       const char* headers, const char* error) {
  WebHttp* http = WebHttp::Current();
  if (!http) return;
  HttpResponse response;
  response.status = status;
  response.result = HttpResultForStatus(status);
  if (status == 0) {
    response.error = error && *error ? error : "no answer";
  } else {
    response.body.assign(body, static_cast<size_t>(bodyLength));
    // The body is kept for unsuccessful statuses too, so the caller can read the server's
    // explanation.
    if (response.result != HttpResult::Success) response.error = "HTTP " + std::to_string(status);
    // "name: value" lines, in the order received.
    std::string_view lines = headers ? headers : "";
    while (!lines.empty()) {
      // The last line may lack a newline: find then gives npos and min turns it into the remaining
      // length. For "Age: 5\nVia: x", end is 6, the value is "5", and 7 characters are removed.
      const size_t end = std::min(lines.find('\n'), lines.size());
      const std::string_view line = lines.substr(0, end);
      if (const size_t colon = line.find(": "); colon != std::string_view::npos) {
        response.headers.emplace_back(std::string(line.substr(0, colon)), std::string(line.substr(colon + 2)));
      }
      lines.remove_prefix(std::min(end + 1, lines.size()));
    }
  }
  http->Finish(static_cast<RequestId>(id), std::move(response));
}
