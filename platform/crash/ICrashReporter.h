// Crash reporting as the game uses it: lines added to the report's log and errors recorded without a
// crash. The loading watchdog is its one writer; what it keeps is read after the fact.
#pragma once

#include <string_view>

class ICrashReporter {
 public:
  virtual ~ICrashReporter() = default;
  // Adds a line to the log that goes with the next report.
  virtual void Log(std::string_view line) = 0;
  // Records an error that did not stop the program, with the log so far.
  virtual void RecordNonFatal(std::string_view message) = 0;
};
