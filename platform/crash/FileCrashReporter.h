// The crash-report log of this machine: a text file in the persistent data directory that keeps log
// lines and non-fatal errors, newest last, so a player or a developer can read what went wrong.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>

#include "platform/crash/ICrashReporter.h"

class FileCrashReporter final : public ICrashReporter {
 public:
  static constexpr const char* kFileName = "crash-report.log";
  // The file stops growing past this size: its oldest half is dropped.
  static constexpr std::size_t kMaxBytes = 256 * 1024;

  // Empty: the file sits in the persistent data directory of the installed services.
  explicit FileCrashReporter(std::string path = {});

  void Log(std::string_view line) override;
  void RecordNonFatal(std::string_view message) override;

  std::string Path() const;

 private:
  void Append(std::string_view kind, std::string_view text);

  std::string path_;
  std::mutex mutex_;
};
