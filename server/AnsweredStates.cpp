/*
 * Matches posted text byte for byte against a short list, newest first, that requests share under
 * one mutex.
 */
#include "server/AnsweredStates.h"

#include <algorithm>
#include <utility>

void AnsweredStates::Keep(std::string json, State state) {
  // Declared before the lock, so it is destroyed after the unlock.
  std::optional<Answered> oldest;
  const std::lock_guard lock(mutex_);
  kept_.push_front({std::move(json), std::move(state)});
  if (kept_.size() > most_) {
    oldest.emplace(std::move(kept_.back()));  // let go after the lock
    kept_.pop_back();
  }
}

std::optional<State> AnsweredStates::Take(std::string_view posted) {
  const std::lock_guard lock(mutex_);
  const auto found =
      std::find_if(kept_.begin(), kept_.end(), [&](const Answered& answered) { return answered.json == posted; });
  if (found == kept_.end()) return std::nullopt;
  // Moved out first, since the erase destroys the entry.
  std::optional<State> state(std::move(found->state));
  kept_.erase(found);
  return state;
}
