// The real HTTP client, on libcurl's multi interface: transfers advance a step in every Pump() and
// never block the frame loop; WaitForWork sleeps on their sockets when the loop has nothing else due.
// Main thread only.
#pragma once

#include <memory>

#include "platform/http/Http.h"

class CurlHttp final : public IHttp {
 public:
  CurlHttp();
  // Requests still in flight are dropped without their callbacks. Not to be called from a callback.
  ~CurlHttp() override;
  CurlHttp(const CurlHttp&) = delete;
  CurlHttp& operator=(const CurlHttp&) = delete;

  RequestId Send(HttpRequest request, HttpCallback onDone) override;
  void Cancel(RequestId id) override;

  void Pump() override;
  bool HasPendingWork() const override;
  void WaitForWork(std::chrono::milliseconds limit) override;
  bool OnWallClock() const override { return true; }
  void Settle(std::chrono::milliseconds limit) override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
