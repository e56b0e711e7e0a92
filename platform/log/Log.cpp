/*
 * Passes each log line through one process-wide state to the sinks attached at that moment.
 * Log::Write copies the sink list and masks registered secrets in the line under the state's
 * mutex, then calls the sinks with the lock released. The debug switch is an atomic beside that
 * mutex, so testing it takes no lock. LogCapture is a sink with a mutex of its own, which lets a
 * test read its lines while other threads log.
 */
#include "platform/log/Log.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <atomic>

namespace {

class ConsoleSink : public ILogSink {
 public:
  // spdlog refuses a second logger under the same registered name, so this sink is built once, in
  // LogState.
  ConsoleSink() : logger_(spdlog::stderr_color_mt("morvane")) { logger_->set_pattern("[%H:%M:%S.%e] [%^%l%$] %v"); }
  void Write(LogLevel level, std::string_view line) override {
    switch (level) {
      // spdlog loggers drop debug lines at their default level, so these go out as info with a
      // mark. The text is passed as an argument to "{}", so braces in it are not read as a format.
      case LogLevel::Debug: logger_->info("(debug) {}", line); break;
      case LogLevel::Info: logger_->info("{}", line); break;
      case LogLevel::Warning: logger_->warn("{}", line); break;
      case LogLevel::Error: logger_->error("{}", line); break;
    }
  }

 private:
  std::shared_ptr<spdlog::logger> logger_;
};

struct LogState {
  std::mutex mutex;
  std::vector<std::shared_ptr<ILogSink>> sinks;
  std::shared_ptr<ILogSink> console;
  std::vector<std::string> secrets;
  std::atomic<bool> debugEnabled{
#ifdef MORVANE_DEBUG_BUILD
      true
#else
      false
#endif
  };

  LogState() : console(std::make_shared<ConsoleSink>()) { sinks.push_back(console); }
};

LogState& State() {
  static LogState state;
  return state;
}

std::string RedactLocked(const LogState& state, std::string_view line) {
  std::string out(line);
  for (const auto& secret : state.secrets) {
    // The search goes on after the three asterisks just written, so it ends even when a secret
    // itself consists of asterisks. With the secret "abcd1234", "key=abcd1234;" matches at 4,
    // becomes "key=***;" and is searched again from 7.
    for (size_t at = out.find(secret); at != std::string::npos; at = out.find(secret, at + 3)) {
      out.replace(at, secret.size(), "***");
    }
  }
  return out;
}

}  // namespace

std::string_view LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Debug: return "debug";
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "?";
}

void Log::Debug(std::string_view line) {
  if (DebugEnabled()) Write(LogLevel::Debug, line);
}
void Log::Info(std::string_view line) { Write(LogLevel::Info, line); }
void Log::Warning(std::string_view line) { Write(LogLevel::Warning, line); }
void Log::Error(std::string_view line) { Write(LogLevel::Error, line); }

// Tests no debug switch: only Log::Debug does. A sink removed by another thread after the copy is
// kept alive by it and may still get this line.
void Log::Write(LogLevel level, std::string_view line) {
  auto& state = State();
  std::vector<std::shared_ptr<ILogSink>> sinks;
  std::string text;
  {
    std::lock_guard lock(state.mutex);
    sinks = state.sinks;
    text = RedactLocked(state, line);
  }
  // Sinks run outside the lock so that a sink may log or attach without deadlocking.
  for (const auto& sink : sinks) sink->Write(level, text);
}

bool Log::DebugEnabled() { return State().debugEnabled.load(); }
void Log::SetDebugEnabled(bool enabled) { State().debugEnabled.store(enabled); }

void Log::AddSink(std::shared_ptr<ILogSink> sink) {
  auto& state = State();
  std::lock_guard lock(state.mutex);
  state.sinks.push_back(std::move(sink));
}

void Log::RemoveSink(const std::shared_ptr<ILogSink>& sink) {
  auto& state = State();
  std::lock_guard lock(state.mutex);
  // Drops each entry of this sink, so one added twice goes in a single call.
  std::erase(state.sinks, sink);
}

void Log::SetConsoleOutput(bool enabled) {
  auto& state = State();
  std::lock_guard lock(state.mutex);
  // Removed first in either case, so enabling twice does not print lines twice. Re-enabled, it
  // prints before the other sinks.
  std::erase(state.sinks, state.console);
  if (enabled) state.sinks.insert(state.sinks.begin(), state.console);
}

void Log::RegisterSecret(std::string secret) {
  // Very short values would mask ordinary words; real secrets are long.
  if (secret.size() < 4) return;
  auto& state = State();
  std::lock_guard lock(state.mutex);
  if (std::find(state.secrets.begin(), state.secrets.end(), secret) == state.secrets.end()) {
    state.secrets.push_back(std::move(secret));
  }
}

std::string Log::Redact(std::string_view line) {
  auto& state = State();
  std::lock_guard lock(state.mutex);
  return RedactLocked(state, line);
}

// The sink list shares ownership, so the capture goes on collecting until Detach, even if the
// caller drops the pointer.
std::shared_ptr<LogCapture> LogCapture::Attach() {
  auto capture = std::make_shared<LogCapture>();
  Log::AddSink(capture);
  return capture;
}

void LogCapture::Detach(const std::shared_ptr<LogCapture>& capture) { Log::RemoveSink(capture); }

void LogCapture::Write(LogLevel level, std::string_view line) {
  std::lock_guard lock(mutex_);
  lines_.push_back({level, std::string(line)});
}

std::vector<LogCapture::Line> LogCapture::Lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

std::vector<std::string> LogCapture::Texts(LogLevel level) const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  for (const auto& line : lines_) {
    if (line.level == level) out.push_back(line.text);
  }
  return out;
}

bool LogCapture::Contains(LogLevel level, std::string_view text) const {
  std::lock_guard lock(mutex_);
  return std::any_of(lines_.begin(), lines_.end(), [&](const Line& line) {
    return line.level == level && line.text.find(text) != std::string::npos;
  });
}

size_t LogCapture::Count(LogLevel level) const {
  std::lock_guard lock(mutex_);
  return static_cast<size_t>(std::count_if(lines_.begin(), lines_.end(), [&](const Line& l) { return l.level == level; }));
}

void LogCapture::Clear() {
  std::lock_guard lock(mutex_);
  lines_.clear();
}
