// The HTTP client's test double: answers come from a script per method and URL (or a handler) and
// are handed out on the next Pump(), as a real client would from the frame loop. Every request sent
// is kept for the test to read.
#pragma once

#include <deque>
#include <map>
#include <utility>

#include "platform/http/Http.h"

class FakeHttp final : public IHttp {
 public:
  using Handler = std::function<HttpResponse(const HttpRequest&)>;

  // Queues an answer for one method and URL (query included). Answers are given in turn; the last
  // one keeps answering.
  void Respond(HttpMethod method, std::string url, HttpResponse response);
  // Answers requests that have no scripted answer. Without one they fail as ConnectionError.
  void SetHandler(Handler handler);

  // Every request sent so far, cancelled ones included, in order.
  const std::vector<HttpRequest>& Sent() const { return sent_; }

  // An answer from a server: the result kind follows the status.
  static HttpResponse Answer(long status, std::string body = {});
  // No answer at all.
  static HttpResponse Offline(std::string error = "Could not connect to server");

  RequestId Send(HttpRequest request, HttpCallback onDone) override;
  void Cancel(RequestId id) override;
  // Answers every request sent before this call; those sent from its callbacks wait for the next one.
  void Pump() override;
  bool HasPendingWork() const override { return !pending_.empty(); }
  void WaitForWork(std::chrono::milliseconds) override {}

 private:
  struct Pending {
    RequestId id;
    HttpRequest request;
    HttpCallback onDone;
  };

  HttpResponse Resolve(const HttpRequest& request);

  std::map<std::pair<HttpMethod, std::string>, std::deque<HttpResponse>> script_;
  Handler handler_;
  std::vector<HttpRequest> sent_;
  std::deque<Pending> pending_;
  RequestId lastId_ = 0;
};
