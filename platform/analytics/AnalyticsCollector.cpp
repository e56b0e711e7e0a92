/*
 * Queues events and posts them from the front, one batch at a time. `Add` calls `Flush`, which
 * sends when a batch is full or old enough; the answer reaches `Finished`, which removes the
 * batch, shrinks later ones or sets a retry time. Events stay queued until their answer arrives,
 * so a failed batch needs no copy to be sent again.
 */
#include "platform/analytics/AnalyticsCollector.h"

#include <algorithm>
#include <memory>
#include <thread>

#include "platform/http/Http.h"
#include "platform/log/Log.h"
#include "platform/services/Services.h"

struct AnalyticsCollector::Alive {
  AnalyticsCollector* collector;
};

namespace {
constexpr double kLongestRetrySeconds = 60;
}  // namespace

AnalyticsCollector::AnalyticsCollector(Options options)
    : options_(std::move(options)), alive_(std::make_shared<Alive>(Alive{this})) {
  options_.batchEvents = std::max<std::size_t>(1, options_.batchEvents);
  // The queue must be able to hold one whole batch, or a full batch could never gather.
  options_.queueLimit = std::max(options_.queueLimit, options_.batchEvents);
  while (!options_.url.empty() && options_.url.back() == '/') options_.url.pop_back();
}

AnalyticsCollector::~AnalyticsCollector() {
  // Cleared before the cancel, so an answer delivered during or after it finds no collector to
  // call.
  alive_->collector = nullptr;
  if (inFlight_) Services::Http().Cancel(inFlight_);
}

double AnalyticsCollector::Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void AnalyticsCollector::Add(std::string event) {
  if (queue_.empty()) firstQueuedAt_ = Now();
  queue_.push_back(std::move(event));
  if (queue_.size() > options_.queueLimit) {
    // The batch in flight is at the front and stays; the oldest waiting event after it goes.
    const std::size_t sending = inFlight_ ? std::min(queue_.size(), options_.batchEvents) : 0;
    // `Finished` erases by count from the front, so removing an event inside the batch in flight
    // would make it erase one never sent. With 200 in flight and a limit of 20000, the 20001st
    // event pushes out index 200.
    if (sending < queue_.size()) queue_.erase(queue_.begin() + static_cast<std::ptrdiff_t>(sending));
    if (dropped_++ == 0) Log::Warning("Analytics: the collector's queue is full; the oldest events are dropped");
  }
  Flush();
}

// `force` skips only the size and age tests; a batch in flight or a running retry pause still
// holds it back.
void AnalyticsCollector::Flush(bool force) {
  if (inFlight_ || queue_.empty()) return;
  const double now = Now();
  if (now < retryAt_) return;
  const bool full = queue_.size() >= options_.batchEvents;
  if (!force && !full && now - firstQueuedAt_ < options_.flushSeconds) return;

  const std::size_t count = std::min(queue_.size(), options_.batchEvents);
  std::string body = "{\"events\":[";
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) body += ',';
    body += queue_[i];
  }
  body += "]}";
  HttpRequest request{HttpMethod::Post,
                      options_.url + PATH,
                      {{"Content-Type", "application/json"}, {"Authorization", options_.token}},
                      std::move(body),
                      options_.timeout};
  std::weak_ptr<Alive> alive = alive_;
  inFlight_ = Services::Http().Send(std::move(request), [alive, count](const HttpResponse& response) {
    const auto held = alive.lock();
    if (!held || !held->collector) return;
    held->collector->Finished(count, response.status, response.result == HttpResult::ConnectionError);
  });
}

void AnalyticsCollector::Finished(std::size_t count, long status, bool connectionError) {
  inFlight_ = 0;
  count = std::min(count, queue_.size());
  const auto drop = [&] {
    queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(count));
    // What remains starts a new wait. Of 450 events with batches of 200, two full batches go out
    // back to back and the last 50 wait for `flushSeconds` or more events.
    if (!queue_.empty()) firstQueuedAt_ = Now();
  };
  if (status >= 200 && status < 300) {
    delivered_ += count;
    retryPause_ = 0;
    retryAt_ = 0;
    drop();
    Flush();
    return;
  }
  // The batch stays queued and the next `Flush` sends a smaller one: 200, then 100, then 50. A
  // single event that is still too large falls through to the refusal below and is dropped, so it
  // cannot block the queue.
  if (status == 413 && count > 1) {
    // Too large for the collector: smaller batches from now on.
    options_.batchEvents = std::max<std::size_t>(1, count / 2);
    return;
  }
  if (!connectionError && status >= 400 && status < 500 && status != 408 && status != 429) {
    // The collector will never take these (a wrong token, an event it cannot read): waiting would only
    // hold up the events after them.
    if (!refusedLogged_) {
      Log::Error("Analytics: the collector refused a batch of " + std::to_string(count) + " events (HTTP " +
                 std::to_string(status) + ")");
    }
    refusedLogged_ = true;
    drop();
    return;
  }
  // With a first pause of 1 second, repeated failures wait 1, 2, 4, 8, 16, 32 and then 60 seconds.
  // Only a 2xx answer resets the pause.
  retryPause_ = retryPause_ <= 0 ? options_.firstRetrySeconds : std::min(kLongestRetrySeconds, retryPause_ * 2);
  retryAt_ = Now() + retryPause_;
}

bool AnalyticsCollector::Drain(std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!queue_.empty() || inFlight_) {
    if (std::chrono::steady_clock::now() >= deadline) {
      Log::Warning("Analytics: " + std::to_string(queue_.size()) + " events not delivered to the collector");
      return false;
    }
    // Forced, because a last partial batch would otherwise wait out `flushSeconds`. The retry
    // pause still applies, so a limit shorter than the pause can end with events left.
    if (!inFlight_ && Now() >= retryAt_) Flush(true);
    IHttp& http = Services::Http();
    http.Pump();
    if (inFlight_) {
      http.WaitForWork(std::chrono::milliseconds(10));
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  return true;
}
