/*
 * Keeps timed work in a list and runs what has fallen due at each Pump, on the answer thread or
 * the calling one. firstDue_ mirrors the earliest due time, so a Pump with nothing due returns
 * without the lock; Add, Clear and Pump keep it in step under mutex_.
 */
#include "platform/outside/StandInSchedule.h"

#include <algorithm>
#include <utility>

#include "platform/engine/Engine.h"

double StandInSchedule::Now() {
  Engine* engine = Engine::TryCurrent();
  return engine ? engine->realtimeSinceStartup() : 0.0;
}

void StandInSchedule::After(double seconds, std::function<void()> answer) { Add(seconds, true, std::move(answer)); }

void StandInSchedule::OnMainAfter(double seconds, std::function<void()> work) { Add(seconds, false, std::move(work)); }

void StandInSchedule::Add(double seconds, bool onAnswerThread, std::function<void()> run) {
  const std::lock_guard lock(mutex_);
  // A zero or negative delay falls due at the next pump.
  const double due = Now() + (seconds > 0 ? seconds : 0);
  entries_.push_back({due, onAnswerThread, std::move(run)});
  if (due < firstDue_.load(std::memory_order_relaxed)) firstDue_.store(due, std::memory_order_relaxed);
}

void StandInSchedule::Clear() {
  const std::lock_guard lock(mutex_);
  entries_.clear();
  firstDue_.store(kNothingDue, std::memory_order_relaxed);
}

bool StandInSchedule::Empty() const {
  const std::lock_guard lock(mutex_);
  return entries_.empty();
}

void StandInSchedule::Pump() {
  const double now = Now();
  // Asked at every frame: the lock is taken only once something is due.
  if (now < firstDue_.load(std::memory_order_relaxed)) return;
  std::vector<Entry> due;
  {
    const std::lock_guard lock(mutex_);
    std::vector<Entry> later;
    double firstDue = kNothingDue;
    // Entries keep their scheduling order, not the order of their times. At 2 s, entries due at 3
    // and 1 split: the second runs, the first stays and firstDue_ becomes 3.
    for (Entry& entry : entries_) {
      if (entry.due <= now) {
        due.push_back(std::move(entry));
      } else {
        firstDue = std::min(firstDue, entry.due);
        later.push_back(std::move(entry));
      }
    }
    entries_ = std::move(later);
    firstDue_.store(firstDue, std::memory_order_relaxed);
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
