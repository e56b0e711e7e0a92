// Work that the frame loop advances at the start of every frame on the main thread (the HTTP client,
// for one). While a pump has work in flight, a virtual clock waits on it instead of racing ahead.
#pragma once

#include <chrono>

class IFramePump {
 public:
  virtual ~IFramePump() = default;
  // Advances the pump's work; completions run here, on the main thread.
  virtual void Pump() = 0;
  // True while the pump waits on something outside the process (a request in flight).
  virtual bool HasPendingWork() const = 0;
  // Blocks for at most `limit`, returning early when outside work is ready to be pumped.
  virtual void WaitForWork(std::chrono::milliseconds limit) = 0;
  // True when the work is real input and output (a network), which takes wall-clock time whatever the
  // frame clock says; false for a stand-in answering on the frame loop's time.
  virtual bool OnWallClock() const { return false; }
  // Blocks until nothing is still on the way (every piece of work in flight has finished and waits to be
  // pumped, in the order it was started) or `limit` passes. A run that settles each frame gets its answers
  // on the same frames whatever the machine's load.
  virtual void Settle(std::chrono::milliseconds /*limit*/) {}
};
