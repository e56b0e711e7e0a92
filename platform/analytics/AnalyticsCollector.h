// The client of an analytics collector (the reference server's "/analytics/batch"): the events of every
// service queue here and go out in batches, a POST at a time, through the asynchronous HTTP client, so the
// frame loop never waits on them. While the collector cannot be reached the queue holds them, up to a
// limit past which the oldest go (the journals keep every event); a batch the collector finds too large is
// split. At the end of a run `Drain` lets what is queued go out for a bounded time.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>

class AnalyticsCollector {
 public:
  static constexpr const char* PATH = "/analytics/batch";

  struct Options {
    std::string url;    // the collector's base address; the batch path is added
    std::string token;  // sent as "Authorization"
    std::size_t batchEvents = 200;
    std::size_t queueLimit = 20000;
    double flushSeconds = 2;  // a batch smaller than batchEvents waits at most this long
    std::chrono::milliseconds timeout{10000};
    double firstRetrySeconds = 1;  // after a failed batch; doubling up to a minute
  };

  explicit AnalyticsCollector(Options options);
  ~AnalyticsCollector();
  AnalyticsCollector(const AnalyticsCollector&) = delete;
  AnalyticsCollector& operator=(const AnalyticsCollector&) = delete;

  // One event as a JSON object; sends a batch when one is due.
  void Add(std::string event);
  // Sends a batch when one is due and none is in flight.
  void Flush(bool force = false);
  // Advances the HTTP client until the queue is empty and nothing is in flight, for at most `limit`;
  // false when events are left.
  bool Drain(std::chrono::milliseconds limit);

  std::size_t queued() const { return queue_.size(); }
  std::size_t dropped() const { return dropped_; }
  std::size_t delivered() const { return delivered_; }
  bool inFlight() const { return inFlight_ != 0; }

 private:
  void Finished(std::size_t count, long status, bool connectionError);
  static double Now();

  Options options_;
  std::deque<std::string> queue_;
  std::size_t dropped_ = 0;
  std::size_t delivered_ = 0;
  std::uint64_t inFlight_ = 0;  // the request id, 0 when none
  double firstQueuedAt_ = 0;
  double retryAt_ = 0;
  double retryPause_ = 0;
  bool refusedLogged_ = false;
  // Cleared when the collector goes, so an answer after that touches nothing.
  struct Alive;
  std::shared_ptr<Alive> alive_;
};
