// The copy of the current state kept in the temporary-cache file "/stateCache.json". It is the body of
// every story request, so each local change the server must learn about is written into it, and each
// server answer overwrites it.
#pragma once

#include <functional>
#include <string>

#include "story/records/Records.h"

class CachedState {
 public:
  // Writes `state` to the file at once.
  explicit CachedState(const ::State& state);

  const std::string& path() const { return path_; }

  // A fresh copy read from the file on every call. Should the file be unreadable or damaged, or the
  // last write have failed, the last state written through this object is served (and the fault
  // logged), so a story request never carries a stale or empty state.
  ::State State() const;
  // Replaces the file's whole content (atomically).
  void State(const ::State& state);

  // Reads the state, lets `action` change it, writes the result back.
  void Do(const std::function<::State(::State)>& action);

 private:
  std::string path_;
  std::string lastWritten_;
  bool lastWriteFailed_ = false;
};
