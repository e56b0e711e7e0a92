/*
 * Buffers lines in memory and appends them to the journal file, moving that file aside before a
 * line would take it past the limit. `Append` opens the file on first use, rotates if needed,
 * queues the line and lets `FlushDue` decide whether to write. `size_` counts waiting lines too,
 * so the limit holds before they reach the disk.
 */
#include "platform/analytics/AnalyticsJournal.h"

#include <algorithm>

#include "platform/log/Log.h"
#include "platform/services/Services.h"

AnalyticsJournal::AnalyticsJournal(std::string path, std::int64_t limitBytes, std::chrono::milliseconds writeDelay)
    : path_(std::move(path)),
      limit_(std::max<std::int64_t>(limitBytes, 1024)),
      writeDelay_(std::max(writeDelay, std::chrono::milliseconds(0))) {}

AnalyticsJournal::~AnalyticsJournal() { Flush(); }

// "firebase.jsonl" gives "firebase.1.jsonl"; a path without that ending keeps its whole name and
// gets ".1.jsonl" added.
std::string AnalyticsJournal::RotatedPath() const {
  const std::string_view suffix = ".jsonl";
  std::string base = path_;
  if (base.size() >= suffix.size() && base.compare(base.size() - suffix.size(), suffix.size(), suffix) == 0) {
    base.resize(base.size() - suffix.size());
  }
  return base + ".1.jsonl";
}

bool AnalyticsJournal::Open() {
  stream_ = Services::Files().OpenAppend(path_);
  if (!stream_) return false;
  // `tellp` answers -1 on failure, which counts as an empty file.
  size_ = std::max<std::int64_t>(0, static_cast<std::int64_t>(stream_->tellp()));
  return true;
}

void AnalyticsJournal::Rotate() {
  // Closed first, so the file is not open while it is copied and deleted; the caller must open a
  // new one afterwards.
  stream_.reset();
  IFiles& files = Services::Files();
  if (auto text = files.ReadAllText(path_)) files.WriteAllText(RotatedPath(), *text);
  files.Delete(path_);
}

bool AnalyticsJournal::Append(std::string_view line) {
  if (!stream_ && !Open()) {
    if (!failed_) Log::Error("Analytics: cannot write " + path_);
    failed_ = true;
    return false;
  }
  const auto length = static_cast<std::int64_t>(line.size()) + 1;
  // With a limit of 1024 and 1000 bytes counted, a line of 23 characters plus its newline just
  // fits, and one of 24 rotates. An empty file takes a line of any length, since rotating would
  // not make room for it.
  if (size_ > 0 && size_ + length > limit_) {
    // The waiting lines belong to the file that moves aside.
    if (!WriteWaiting()) return false;
    Rotate();
    if (!Open()) return false;
  }
  if (waiting_.empty()) oldestWaiting_ = CoarseClock::now();
  waiting_.append(line);
  waiting_ += '\n';
  size_ += length;
  return FlushDue();
}

bool AnalyticsJournal::Flush() { return WriteWaiting(); }

bool AnalyticsJournal::FlushDue() {
  // Asked at every frame: the clock is read only when something waits.
  if (waiting_.empty()) return true;
  if (writeDelay_.count() > 0 && CoarseClock::now() - oldestWaiting_ < writeDelay_) return true;
  return WriteWaiting();
}

bool AnalyticsJournal::WriteWaiting() {
  if (waiting_.empty()) return true;
  if (!stream_) {
    if (!Open()) {
      if (!failed_) Log::Error("Analytics: cannot write " + path_);
      failed_ = true;
      waiting_.clear();
      return false;
    }
    size_ += static_cast<std::int64_t>(waiting_.size());
  }
  stream_->write(waiting_.data(), static_cast<std::streamsize>(waiting_.size()));
  stream_->flush();
  waiting_.clear();
  // Lines of a failed write are already discarded, so they cannot pile up in memory. Closing the
  // stream makes the next `Append` reopen the file and read its size again.
  if (!*stream_) {
    if (!failed_) Log::Error("Analytics: writing " + path_ + " failed");
    failed_ = true;
    stream_.reset();
    return false;
  }
  // A successful write allows the next failure to be logged again.
  failed_ = false;
  return true;
}
