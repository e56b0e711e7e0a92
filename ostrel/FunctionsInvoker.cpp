#include "ostrel/FunctionsInvoker.h"

#include <exception>
#include <utility>

#include "ostrel/TickingMachine.h"
#include "platform/engine/Engine.h"
#include "platform/log/Log.h"

namespace Ostrel {

namespace {

// Runs an action whose failure must not stop the walk it is part of.
void RunLogged(const std::function<void()>& action) {
  try {
    if (action) action();
  } catch (const std::exception& e) {
    Log::Error(e.what());
  } catch (...) {
    Log::Error("unknown exception");
  }
}

bool IsCurrentTimer(const Component* timer) { return timer->gameObject() == FunctionsInvoker::globalGO.get(); }

// A tick forced from inside a tick action is walked after the walk in progress, not inside it.
bool walkingTicks = false;
int deferredTicks = 0;

}  // namespace

void FunctionsInvoker::InitIfNeed() {
  if (globalGO) return;
  // Whatever the previous scene left waiting goes with its timer.
  actionsWithDelay = {};
  updateActions = {};
  tickActions = {};
  ++listsMade_;
  GameObject* go = GameObject::Create("GlobalTimer");
  globalGO = go;
  go->AddComponent<GlobalTimer>();
}

void FunctionsInvoker::AddActionWithDelay(std::function<void()> action, float time, bool useUnscaledTime) {
  InitIfNeed();
  if (!action) return;
  actionsWithDelay.push_back(DelayAction{std::move(action), useUnscaledTime, time});
}

void FunctionsInvoker::AddUpdateAction(std::function<bool()> action) {
  InitIfNeed();
  if (!action) return;
  updateActions.push_back(UpdateAction{std::move(action)});
}

void FunctionsInvoker::AddTickAction(std::function<void()> action, int ticks) {
  InitIfNeed();
  if (!action) return;
  tickActions.push_back(TickAction{ticks, std::move(action)});
}

void FunctionsInvoker::RunDelayActions() {
  const std::uint64_t lists = listsMade_;
  // The length is read at every step: an entry appended by an action is charged this frame too.
  for (size_t i = 0; i < actionsWithDelay.size(); ++i) {
    DelayAction& entry = actionsWithDelay[i];
    entry.timer -= entry.useUnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime();
    if (entry.timer < 0) {
      const std::function<void()> action = std::move(entry.action);
      RunLogged(action);
      if (listsMade_ != lists) return;
      actionsWithDelay.erase(actionsWithDelay.begin() + static_cast<std::ptrdiff_t>(i));
      --i;
    }
  }
}

void FunctionsInvoker::RunUpdateActions() {
  const std::uint64_t lists = listsMade_;
  for (size_t i = 0; i < updateActions.size(); ++i) {
    bool done = false;
    // Held out of the list while it runs: an action that adds entries (the list grows and moves) or
    // ends the timer (the list is emptied) must not pull itself from under its own call. It goes back
    // into its place afterwards, so a stateful action keeps its state from frame to frame.
    std::function<bool()> action = std::move(updateActions[i].action);
    const auto putBack = [&] {
      if (listsMade_ == lists) updateActions[i].action = std::move(action);
    };
    try {
      done = action();
    } catch (const std::exception& e) {
      // The failing entry stays; the next frame walks again from the first one.
      putBack();
      Log::Error(e.what());
      return;
    } catch (...) {
      putBack();
      Log::Error("unknown exception");
      return;
    }
    if (listsMade_ != lists) return;
    if (done) {
      updateActions.erase(updateActions.begin() + static_cast<std::ptrdiff_t>(i));
      --i;
    } else {
      putBack();
    }
  }
}

void FunctionsInvoker::CheckTickActions() {
  if (walkingTicks) {
    ++deferredTicks;
    return;
  }
  walkingTicks = true;
  const std::uint64_t lists = listsMade_;
  for (int pending = 1; pending > 0 && listsMade_ == lists; pending += std::exchange(deferredTicks, 0)) {
    --pending;
    // Only the entries present when the tick began are charged for it, so an action added from a tick
    // action still waits its full count.
    size_t count = tickActions.size();
    for (size_t i = 0; i < count && i < tickActions.size(); ++i) {
      TickAction& entry = tickActions[i];
      if (--entry.ticks > 0) continue;
      const std::function<void()> action = std::move(entry.action);
      RunLogged(action);
      if (listsMade_ != lists) break;
      tickActions.erase(tickActions.begin() + static_cast<std::ptrdiff_t>(i));
      --i;
      --count;
    }
  }
  deferredTicks = 0;
  walkingTicks = false;
}

void FunctionsInvoker::GlobalTimer::Awake() {
  tickSubscription_ = Subscription(TickingMachine::EveryTick, [this] {
    if (IsCurrentTimer(this)) CheckTickActions();
  });
}

void FunctionsInvoker::GlobalTimer::Update() {
  if (!IsCurrentTimer(this)) return;
  RunDelayActions();
  RunUpdateActions();
}

void FunctionsInvoker::GlobalTimer::OnDestroy() { tickSubscription_.Reset(); }

}  // namespace Ostrel
