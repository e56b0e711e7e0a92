// The crash reporter's test double: keeps what was logged and recorded for the test to read.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/crash/ICrashReporter.h"

class FakeCrashReporter final : public ICrashReporter {
 public:
  void Log(std::string_view line) override {
    const std::lock_guard lock(mutex_);
    lines_.emplace_back(line);
  }
  void RecordNonFatal(std::string_view message) override {
    const std::lock_guard lock(mutex_);
    nonFatals_.emplace_back(message);
  }
  std::vector<std::string> lines() const {
    const std::lock_guard lock(mutex_);
    return lines_;
  }
  std::vector<std::string> nonFatals() const {
    const std::lock_guard lock(mutex_);
    return nonFatals_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
  std::vector<std::string> nonFatals_;
};
