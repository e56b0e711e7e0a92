// Where frame time comes from: the wall clock on the desktop, a virtual clock stepped by a fixed
// frame time in tests and headless runs (as fast as the processor allows).
#pragma once

#include <chrono>

class IGameClock {
 public:
  virtual ~IGameClock() = default;
  // Moves to the next frame and returns its unscaled length in seconds; `requested` (>= 0) asks a
  // virtual clock for a frame of that length.
  virtual double NextFrame(double requested) = 0;
  // Seconds since the clock started.
  virtual double Now() const = 0;
  virtual bool IsVirtual() const = 0;
  // The nominal frame length.
  virtual double FrameTime() const = 0;
};

class VirtualClock final : public IGameClock {
 public:
  explicit VirtualClock(double frameTime = 1.0 / 60.0) : frameTime_(frameTime) {}
  double NextFrame(double requested) override {
    const double delta = requested >= 0 ? requested : frameTime_;
    now_ += delta;
    return delta;
  }
  double Now() const override { return now_; }
  bool IsVirtual() const override { return true; }
  double FrameTime() const override { return frameTime_; }

 private:
  double frameTime_;
  double now_ = 0;
};

class WallClock final : public IGameClock {
 public:
  // A frame never counts as longer than `maxDelta`, so a stall does not make time leap.
  explicit WallClock(double frameTime = 1.0 / 60.0, double maxDelta = 1.0 / 3.0)
      : frameTime_(frameTime), maxDelta_(maxDelta), start_(Clock::now()), last_(start_) {}
  double NextFrame(double) override {
    const auto now = Clock::now();
    double delta = std::chrono::duration<double>(now - last_).count();
    last_ = now;
    return delta > maxDelta_ ? maxDelta_ : delta;
  }
  double Now() const override { return std::chrono::duration<double>(Clock::now() - start_).count(); }
  bool IsVirtual() const override { return false; }
  double FrameTime() const override { return frameTime_; }

 private:
  using Clock = std::chrono::steady_clock;
  double frameTime_;
  double maxDelta_;
  Clock::time_point start_;
  Clock::time_point last_;
};
