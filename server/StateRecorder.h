// Keeps the player store up to date with the story: each answered story request hands over the new
// state of a stored player, and a background thread writes the latest one per player every moment,
// so story requests never wait on the disk. Pending states are written on Stop.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <thread>

#include "story/records/State.h"

class PlayerStore;

class StateRecorder {
 public:
  explicit StateRecorder(PlayerStore& store, std::chrono::milliseconds period = std::chrono::milliseconds(250));
  ~StateRecorder();
  StateRecorder(const StateRecorder&) = delete;
  StateRecorder& operator=(const StateRecorder&) = delete;

  // Takes the state (the caller has answered with it already). States of players the store does
  // not know, or whose id is not a number, are dropped when written.
  void Remember(State&& state);
  // Writes what is pending now.
  void Flush();
  void Stop();

 private:
  void Run();

  PlayerStore& store_;
  std::chrono::milliseconds period_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::map<std::int64_t, State> pending_;
  bool stopping_ = false;
  std::thread thread_;
};
