#include "platform/analytics/AnalyticsJournal.h"

#include <algorithm>

#include "platform/log/Log.h"
#include "platform/services/Services.h"

AnalyticsJournal::AnalyticsJournal(std::string path, std::int64_t limitBytes)
    : path_(std::move(path)), limit_(std::max<std::int64_t>(limitBytes, 1024)) {}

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
  size_ = std::max<std::int64_t>(0, static_cast<std::int64_t>(stream_->tellp()));
  return true;
}

void AnalyticsJournal::Rotate() {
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
  if (size_ > 0 && size_ + length > limit_) {
    Rotate();
    if (!Open()) return false;
  }
  stream_->write(line.data(), static_cast<std::streamsize>(line.size()));
  stream_->put('\n');
  // Each line reaches the file at once: a killed process loses no event already told.
  stream_->flush();
  if (!*stream_) {
    if (!failed_) Log::Error("Analytics: writing " + path_ + " failed");
    failed_ = true;
    stream_.reset();
    return false;
  }
  failed_ = false;
  size_ += length;
  return true;
}
