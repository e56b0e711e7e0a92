// The states the story server answered last, each with the JSON it was written as. A client posts
// back the state it was given (a move's answer with its chosen variant, that answer with the next
// move); a post of exactly those bytes is the state they were written from, taken without reading the
// text again. Only states whose text reads back as themselves are kept, a few at most, the oldest let
// go first; a post that differs in any byte is read as posted. A state is kept only within bounds
// (StateBounds): one taken is not checked again.
#pragma once

#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "story/records/Records.h"

class AnsweredStates {
 public:
  explicit AnsweredStates(std::size_t most = 8) : most_(most) {}

  // Keeps `state`, written as `json`.
  void Keep(std::string json, State state);
  // The state kept as exactly `posted`, no longer kept; nothing when none is.
  std::optional<State> Take(std::string_view posted);

 private:
  struct Answered {
    std::string json;
    State state;
  };

  const std::size_t most_;
  std::mutex mutex_;
  std::deque<Answered> kept_;  // the newest first
};
