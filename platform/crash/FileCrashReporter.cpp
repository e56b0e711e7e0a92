/*
 * Adds entries to a text report by reading the whole file, trimming it if needed and writing it
 * back, all under one mutex so that threads sharing this reporter do not lose each other's
 * entries.
 */
#include "platform/crash/FileCrashReporter.h"

#include <utility>

#include "platform/log/Log.h"
#include "platform/services/Services.h"
#include "platform/services/Ticks.h"

FileCrashReporter::FileCrashReporter(std::string path) : path_(std::move(path)) {}

std::string FileCrashReporter::Path() const {
  if (!path_.empty()) return path_;
  return Services::Paths().persistentDataPath() + "/" + kFileName;
}

void FileCrashReporter::Log(std::string_view line) { Append("log", line); }

void FileCrashReporter::RecordNonFatal(std::string_view message) { Append("non-fatal", message); }

void FileCrashReporter::Append(std::string_view kind, std::string_view text) {
  const std::lock_guard lock(mutex_);
  const std::string path = Path();
  std::string content = Services::Files().ReadAllText(path).value_or("");
  // The size is checked before the new entry is added, so the file can pass the limit until the
  // next append.
  if (content.size() > kMaxBytes) {
    // Cutting after a newline keeps the first remaining line whole; with no newline in the second
    // half everything is dropped.
    const auto cut = content.find('\n', content.size() / 2);
    content.erase(0, cut == std::string::npos ? content.size() : cut + 1);
  }
  // Secrets never reach the report; each entry is one line per line of text, with its time and kind.
  const std::string redacted = Log::Redact(text);
  const std::string stamp = std::to_string(DateTimeTicks::UtcNow());
  std::string::size_type start = 0;
  // The body runs at least once, so empty text still leaves a stamped entry; "a\nb" gives two
  // lines with the same stamp.
  do {
    const auto end = redacted.find('\n', start);
    const std::string part = redacted.substr(start, end == std::string::npos ? std::string::npos : end - start);
    content += stamp + " [" + std::string(kind) + "] " + part + "\n";
    start = end == std::string::npos ? std::string::npos : end + 1;
  } while (start != std::string::npos);
  Services::Files().WriteAllText(path, content);
}
