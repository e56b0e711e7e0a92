#include "platform/outside/StandInSchedule.h"

#include <utility>

#include "platform/engine/Engine.h"

double StandInSchedule::Now() {
  Engine* engine = Engine::TryCurrent();
  return engine ? engine->realtimeSinceStartup() : 0.0;
}

void StandInSchedule::After(double seconds, std::function<void()> answer) {
  const std::lock_guard lock(mutex_);
  entries_.push_back({Now() + (seconds > 0 ? seconds : 0), true, std::move(answer)});
}

void StandInSchedule::OnMainAfter(double seconds, std::function<void()> work) {
  const std::lock_guard lock(mutex_);
  entries_.push_back({Now() + (seconds > 0 ? seconds : 0), false, std::move(work)});
}

void StandInSchedule::Clear() {
  const std::lock_guard lock(mutex_);
  entries_.clear();
}

bool StandInSchedule::Empty() const {
  const std::lock_guard lock(mutex_);
  return entries_.empty();
}

void StandInSchedule::Pump() {
  const double now = Now();
  std::vector<Entry> due;
  {
    const std::lock_guard lock(mutex_);
    std::vector<Entry> later;
    for (Entry& entry : entries_) (entry.due <= now ? due : later).push_back(std::move(entry));
    entries_ = std::move(later);
  }
  // Outside the lock: an answer may schedule the next one.
  for (Entry& entry : due) {
    if (entry.onAnswerThread) {
      answers_.Run(entry.run);
    } else {
      entry.run();
    }
  }
}
