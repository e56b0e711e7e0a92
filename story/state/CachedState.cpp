#include "story/state/CachedState.h"

#include "platform/log/Log.h"
#include "platform/services/Services.h"
#include "story/records/Json.h"

CachedState::CachedState(const ::State& state)
    : path_(Services::Paths().temporaryCachePath() + "/stateCache.json") {
  State(state);
}

::State CachedState::State() const {
  if (!lastWriteFailed_) {
    if (auto text = Services::Files().ReadAllText(path_)) {
      auto read = ReadJson<::State>(*text);
      if (read) return std::move(read).Value();
      Log::Error("State cache " + path_ + " is damaged (" + read.Error() + "); using the last state written");
    } else {
      Log::Error("State cache " + path_ + " cannot be read; using the last state written");
    }
  }
  auto kept = ReadJson<::State>(lastWritten_);
  return kept ? std::move(kept).Value() : ::State{};
}

void CachedState::State(const ::State& state) {
  lastWritten_ = WriteJson(state);
  lastWriteFailed_ = !Services::Files().WriteAllText(path_, lastWritten_);
  if (lastWriteFailed_) Log::Error("State cache " + path_ + " could not be written; keeping it in memory");
}

void CachedState::Do(const std::function<::State(::State)>& action) { State(action(State())); }
