/*
 * Requests wait in pending_ until Pump() takes them from the front, has Resolve choose an answer
 * and passes it to the callback. Resolve tries the script first, then the handler, and otherwise
 * reports a connection error. Ids only grow, so pending_ stays sorted by id, which Pump() relies
 * on.
 */
#include "platform/http/FakeHttp.h"

#include <fmt/format.h>

#include <algorithm>

void FakeHttp::Respond(HttpMethod method, std::string url, HttpResponse response) {
  script_[{method, std::move(url)}].push_back(std::move(response));
}

void FakeHttp::SetHandler(Handler handler) { handler_ = std::move(handler); }

HttpResponse FakeHttp::Answer(long status, std::string body) {
  HttpResponse response;
  response.status = status;
  response.result = HttpResultForStatus(status);
  response.body = std::move(body);
  if (response.result != HttpResult::Success) response.error = fmt::format("HTTP {}", status);
  return response;
}

HttpResponse FakeHttp::Offline(std::string error) {
  HttpResponse response;
  response.result = HttpResult::ConnectionError;
  response.error = std::move(error);
  return response;
}

RequestId FakeHttp::Send(HttpRequest request, HttpCallback onDone) {
  sent_.push_back(request);
  pending_.push_back({++lastId_, std::move(request), std::move(onDone)});
  return lastId_;
}

void FakeHttp::Cancel(RequestId id) {
  std::erase_if(pending_, [id](const Pending& p) { return p.id == id; });
}

HttpResponse FakeHttp::Resolve(const HttpRequest& request) {
  if (auto it = script_.find({request.method, request.url}); it != script_.end() && !it->second.empty()) {
    auto& answers = it->second;
    // The last answer is copied and stays queued: with 500 then 200 scripted, three requests get
    // 500, 200, 200.
    if (answers.size() == 1) return answers.front();
    HttpResponse next = std::move(answers.front());
    answers.pop_front();
    return next;
  }
  if (handler_) return handler_(request);
  return Offline(fmt::format("No answer scripted for {} {}", HttpMethodName(request.method), request.url));
}

void FakeHttp::Pump() {
  // Requests sent by callbacks get higher ids and end the loop; without this bound a callback that
  // always resends would keep it running.
  const RequestId last = lastId_;
  while (!pending_.empty() && pending_.front().id <= last) {
    // Taken off the queue before its callback runs, because the callback may itself call Send or
    // Cancel and change pending_.
    Pending p = std::move(pending_.front());
    pending_.pop_front();
    HttpResponse response = Resolve(p.request);
    if (p.onDone) p.onDone(response);
  }
}
