// The game's log: information, warning and error lines with fixed texts, debug lines only in debug
// builds, and sinks that tests and the autoplay bot read. Registered secrets never reach a sink.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

enum class LogLevel { Debug, Info, Warning, Error };

std::string_view LogLevelName(LogLevel level);

class ILogSink {
 public:
  virtual ~ILogSink() = default;
  virtual void Write(LogLevel level, std::string_view line) = 0;
};

class Log {
 public:
  static void Debug(std::string_view line);
  static void Info(std::string_view line);
  static void Warning(std::string_view line);
  static void Error(std::string_view line);
  static void Write(LogLevel level, std::string_view line);

  // Debug lines are written only when enabled; the default follows the build kind.
  static bool DebugEnabled();
  static void SetDebugEnabled(bool enabled);

  static void AddSink(std::shared_ptr<ILogSink> sink);
  static void RemoveSink(const std::shared_ptr<ILogSink>& sink);
  // The standard error sink that a fresh process starts with; tests and the console front-end mute it.
  static void SetConsoleOutput(bool enabled);

  // Any line containing a registered secret (a token, a key, an ID token) has it masked.
  static void RegisterSecret(std::string secret);
  static std::string Redact(std::string_view line);
};

// A sink that keeps every line; tests read it, the autoplay bot collects its errors.
class LogCapture : public ILogSink {
 public:
  struct Line {
    LogLevel level;
    std::string text;
  };

  // Registers itself on construction and removes itself on destruction (through Attach/Detach).
  static std::shared_ptr<LogCapture> Attach();
  static void Detach(const std::shared_ptr<LogCapture>& capture);

  void Write(LogLevel level, std::string_view line) override;

  std::vector<Line> Lines() const;
  std::vector<std::string> Texts(LogLevel level) const;
  bool Contains(LogLevel level, std::string_view text) const;
  size_t Count(LogLevel level) const;
  void Clear();

 private:
  mutable std::mutex mutex_;
  std::vector<Line> lines_;
};

// Attaches a capture for the scope of a test.
class ScopedLogCapture {
 public:
  ScopedLogCapture() : capture_(LogCapture::Attach()) {}
  ~ScopedLogCapture() { LogCapture::Detach(capture_); }
  ScopedLogCapture(const ScopedLogCapture&) = delete;
  ScopedLogCapture& operator=(const ScopedLogCapture&) = delete;
  LogCapture* operator->() const { return capture_.get(); }
  LogCapture& operator*() const { return *capture_; }

 private:
  std::shared_ptr<LogCapture> capture_;
};
