// The events a service was told, one JSON object a line, in its own file of the data folder
// ("analytics/<service>.jsonl"). Past a size limit the file moves to "<service>.1.jsonl" (replacing the one
// before) and a fresh one starts, so a long-lived installation keeps at most twice the limit.
#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

class AnalyticsJournal {
 public:
  static constexpr std::int64_t DEFAULT_LIMIT_BYTES = 2 * 1024 * 1024;

  // `path` of the file; `limitBytes` below 1 KiB reads as 1 KiB.
  AnalyticsJournal(std::string path, std::int64_t limitBytes);

  // Adds one line (a newline is added); false when the file cannot be written (logged once).
  bool Append(std::string_view line);

  const std::string& path() const { return path_; }
  std::string RotatedPath() const;

 private:
  bool Open();
  void Rotate();

  std::string path_;
  std::int64_t limit_;
  std::unique_ptr<std::ostream> stream_;
  std::int64_t size_ = 0;
  bool failed_ = false;
};
