/*
 * Actions are pushed under the lock and popped one at a time by Update, until the stack is empty
 * or an action throws.
 */
#include "ostrel/MainThreadInvoker.h"

#include <exception>
#include <utility>

void MainThreadInvoker::InvokeInMainThread(std::function<void()> action) {
  const std::lock_guard lock(mutex_);
  actions.push_back(std::move(action));
}

void MainThreadInvoker::Init() {
  const std::lock_guard lock(mutex_);
  actions.clear();
}

void MainThreadInvoker::Update() {
  while (true) {
    std::function<void()> action;
    {
      const std::lock_guard lock(mutex_);
      if (actions.empty()) return;
      action = std::move(actions.back());
      actions.pop_back();
    }
    // Calling an empty function would throw and end this frame's walk early.
    if (!action) continue;
    try {
      action();
    } catch (const std::exception& e) {
      // What is still queued runs next frame.
      Log::Error(e.what());
      return;
    } catch (...) {
      Log::Error("unknown exception");
      return;
    }
  }
}
