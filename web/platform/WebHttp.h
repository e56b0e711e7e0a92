// HTTP in the page, on the browser's fetch. Requests go out at once; their answers land in a list that
// the frame loop's Pump() hands to the callbacks, on the page's one thread. A time limit aborts the fetch.
#pragma once

#include <map>
#include <vector>

#include "platform/http/Http.h"

class WebHttp final : public IHttp {
 public:
  WebHttp();
  ~WebHttp() override;

  RequestId Send(HttpRequest request, HttpCallback onDone) override;
  void Cancel(RequestId id) override;
  void Pump() override;
  bool HasPendingWork() const override { return !callbacks_.empty(); }
  // The page cannot block: the frame loop comes back on the next animation frame.
  void WaitForWork(std::chrono::milliseconds) override {}

  // From the page's fetch (through the exported entry point).
  void Finish(RequestId id, HttpResponse response);
  static WebHttp* Current();

 private:
  RequestId next_ = 1;
  std::map<RequestId, HttpCallback> callbacks_;
  std::vector<std::pair<RequestId, HttpResponse>> finished_;
};
