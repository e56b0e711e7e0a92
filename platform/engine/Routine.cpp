/*
 * Starts, suspends, resumes and ends routines. StartRoutine moves the coroutine frame into a
 * shared RoutineState and runs it to its first wait; each co_await then stores a RoutineWait in
 * that state. ResumeRoutines tests the stored waits and resumes those that are due, while a
 * routine waiting for a child is resumed by Finish when the child ends.
 */
#include "platform/engine/Routine.h"

#include <fmt/format.h>

#include "platform/engine/Engine.h"
#include "platform/log/Log.h"

void Routine::promise_type::unhandled_exception() {
  try {
    // Rethrown only to learn its type. The exception stops here, so the routine counts as ended
    // normally and a waiting parent goes on.
    throw;
  } catch (const std::exception& e) {
    Log::Error(fmt::format("Exception in a routine: {}", e.what()));
  } catch (...) {
    Log::Error("Exception in a routine: unknown exception");
  }
}

namespace {
RoutineWait MakeWait(RoutineWait::Kind kind, double until = 0, std::function<bool()> predicate = {}) {
  RoutineWait wait;
  wait.kind = kind;
  wait.until = until;
  wait.predicate = std::move(predicate);
  return wait;
}
}  // namespace

// Returning false lets the caller continue without suspending. That happens when the child cannot
// start, or when it already ends in its first stretch inside StartRoutine.
bool Routine::SuspendOnChild(RoutineState* parent, Handle child) {
  // Takes ownership first, so the early return below also frees the child's frame.
  Routine owned(child);
  Engine& engine = Engine::Current();
  if (!parent || !parent->owner) return false;
  Coroutine started = engine.StartRoutine(parent->owner, std::move(owned));
  if (!started.IsRunning()) return false;
  parent->wait = MakeWait(RoutineWait::Kind::Child);
  parent->wait.setInFrame = engine.frameCount();
  started.State()->waitingParent = parent->shared_from_this();
  return true;
}

namespace routine_detail {

void SetWait(RoutineState* state, RoutineWait wait) {
  if (!state) return;
  wait.setInFrame = Engine::Current().frameCount();
  state->wait = std::move(wait);
}

void WaitOn(RoutineState* parent, const std::shared_ptr<RoutineState>& child) {
  if (!parent) return;
  parent->wait = MakeWait(RoutineWait::Kind::Child);
  parent->wait.setInFrame = Engine::Current().frameCount();
  child->waitingParent = parent->shared_from_this();
}

}  // namespace routine_detail

// The leading :: selects the helper above; without it the name would find this member function.
RoutineWait NextFrame::MakeWait() const { return ::MakeWait(RoutineWait::Kind::NextFrame); }
RoutineWait WaitForEndOfFrame::MakeWait() const { return ::MakeWait(RoutineWait::Kind::EndOfFrame); }
RoutineWait WaitForSeconds::MakeWait() const {
  // The deadline is fixed when the wait begins: 0.5 seconds at time 10 is due once time reaches
  // 10.5.
  return ::MakeWait(RoutineWait::Kind::ScaledSeconds, Engine::Current().time() + seconds);
}
RoutineWait WaitForSecondsRealtime::MakeWait() const {
  return ::MakeWait(RoutineWait::Kind::RealSeconds, Engine::Current().realtimeSinceStartup() + seconds);
}
RoutineWait WaitUntil::MakeWait() const { return ::MakeWait(RoutineWait::Kind::Predicate, 0, predicate); }
RoutineWait WaitWhile::MakeWait() const {
  return ::MakeWait(RoutineWait::Kind::Predicate, 0, [p = predicate] { return !p(); });
}

// ---- the engine's side ----

Coroutine Engine::StartRoutine(Component* owner, Routine routine) {
  if (!routine.Valid()) return {};
  if (!owner->gameObject_ || owner->destroying_ || !owner->gameObject_->activeInHierarchy()) {
    Log::Error(fmt::format("Coroutine couldn't be started because the game object '{}' is inactive!", owner->name()));
    return {};
  }
  auto state = std::make_shared<RoutineState>();
  Routine::Handle handle = routine.Release();
  // Must be set before the first resume, since the awaiters find their state through the promise.
  handle.promise().state = state.get();
  state->handle = handle;
  state->owner = owner;
  owner->routines_.push_back(state);
  routines_.push_back(state);
  // The first stretch runs at once, up to the first wait.
  Resume(state);
  // May already be finished if the routine never waited.
  return Coroutine(state);
}

void Engine::Resume(const std::shared_ptr<RoutineState>& state) {
  if (state->finished || state->running || !state->handle) return;
  state->running = true;
  // Cleared before resuming, because the next co_await writes the new wait while resume() runs.
  state->wait = {};
  state->handle.resume();
  state->running = false;
  // Tested before done(), so a routine stopped during its last stretch does not resume its parent.
  if (state->stopRequested) {
    Finish(state, false);
  } else if (state->handle.done()) {
    Finish(state, true);
  }
}

void Engine::Finish(const std::shared_ptr<RoutineState>& state, bool resumeParent) {
  if (state->finished) return;
  // Set first, so that a nested call caused by destroying the frame's locals returns at once.
  state->finished = true;
  if (state->handle) {
    state->handle.destroy();
    state->handle = nullptr;
  }
  if (Component* owner = std::exchange(state->owner, nullptr)) std::erase(owner->routines_, state);
  std::shared_ptr<RoutineState> parent = std::exchange(state->waitingParent, nullptr);
  // The parent goes on within this call, in the same frame, but only if it is still waiting for a
  // child.
  if (resumeParent && parent && !parent->finished && !parent->running &&
      parent->wait.kind == RoutineWait::Kind::Child) {
    Resume(parent);
  }
}

void Engine::StopRoutine(const std::shared_ptr<RoutineState>& state) {
  if (!state || state->finished) return;
  if (state->running) {
    // A coroutine frame may be destroyed only while it is suspended.
    state->stopRequested = true;  // ended as soon as it suspends
  } else {
    Finish(state, false);
  }
}

bool Engine::WaitSatisfied(const RoutineWait& wait, bool endOfFrame) const {
  using Kind = RoutineWait::Kind;
  // Has no frame test: a wait set in frame 7 is due at the end of frame 7. The other kinds are
  // first tested in frame 8, even for zero seconds.
  if (wait.kind == Kind::EndOfFrame) return endOfFrame;
  if (endOfFrame || frameCount_ <= wait.setInFrame) return false;
  switch (wait.kind) {
    case Kind::NextFrame: return true;
    case Kind::ScaledSeconds: return time_ >= wait.until;
    case Kind::RealSeconds: return clock_->Now() >= wait.until;
    case Kind::Predicate: return wait.predicate && wait.predicate();
    default: return false;
  }
}

void Engine::ResumeRoutines(bool endOfFrame) {
  // A copy, as resumed routines may start others and change the list; those are first checked on
  // the next call.
  const auto snapshot = routines_;
  for (const auto& state : snapshot) {
    if (state->finished || state->running || !state->handle) continue;
    bool due = false;
    try {
      due = WaitSatisfied(state->wait, endOfFrame);
    } catch (const std::exception& e) {
      Log::Error(fmt::format("Exception in a routine's wait condition: {}", e.what()));
      // A condition that throws ends its own routine only; the loop goes on with the rest.
      StopRoutine(state);
      continue;
    }
    if (due) Resume(state);
  }
}
