// The events a service was told, one JSON object a line, in its own file of the data folder
// ("analytics/<service>.jsonl"). Past a size limit the file moves to "<service>.1.jsonl" (replacing the one
// before) and a fresh one starts, so a long-lived installation keeps at most twice the limit.
// With a write delay, lines wait in memory until the oldest of them is that old and then go out in one
// write (at the next line or FlushDue), at Flush and when the journal closes: a kill within the delay loses
// those lines. Without one each line reaches the file at once.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

#include "platform/services/CoarseClock.h"

class AnalyticsJournal {
 public:
  static constexpr std::int64_t DEFAULT_LIMIT_BYTES = 2 * 1024 * 1024;

  // `path` of the file; `limitBytes` below 1 KiB reads as 1 KiB.
  AnalyticsJournal(std::string path, std::int64_t limitBytes,
                   std::chrono::milliseconds writeDelay = std::chrono::milliseconds(0));
  ~AnalyticsJournal();
  AnalyticsJournal(const AnalyticsJournal&) = delete;
  AnalyticsJournal& operator=(const AnalyticsJournal&) = delete;

  // Adds one line (a newline is added); false when the file cannot be written (logged once).
  bool Append(std::string_view line);
  // Writes the waiting lines now, or only once they are due; false when they cannot be written.
  bool Flush();
  bool FlushDue();

  const std::string& path() const { return path_; }
  std::string RotatedPath() const;

 private:
  bool Open();
  void Rotate();
  bool WriteWaiting();

  std::string path_;
  std::int64_t limit_;
  std::unique_ptr<std::ostream> stream_;
  std::int64_t size_ = 0;  // in the file and waiting
  std::chrono::milliseconds writeDelay_;
  std::string waiting_;
  CoarseClock::time_point oldestWaiting_;
  bool failed_ = false;
};
