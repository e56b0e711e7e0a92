// A private X server for the window tests: Xvfb started once per test process on a display it picks
// itself (-displayfd), so parallel test runs do not collide; stopped when the process ends.
#pragma once

#include <string>

class XvfbServer {
 public:
  // The running server, started on first use; `display()` is empty when Xvfb is not installed or
  // does not start.
  static XvfbServer& Shared();
  const std::string& display() const { return display_; }
  ~XvfbServer();

 private:
  XvfbServer();
  int pid_ = -1;
  std::string display_;
};
