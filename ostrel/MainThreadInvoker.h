// The one hand-over point from other threads to the main thread: completions of cloud, sign-in, ad and
// social-network calls queue their work here, and the invoker runs it every frame, last queued first.
#pragma once

#include <functional>
#include <mutex>
#include <vector>

#include "ostrel/Singleton.h"

class MainThreadInvoker : public Ostrel::Singleton<MainThreadInvoker> {
 public:
  // Callable from any thread.
  static void InvokeInMainThread(std::function<void()> action);

  void Init() override;

 protected:
  void Update() override;

 private:
  // The stack, guarded for each push and each pop; actions run outside the lock so that they may queue more.
  static inline std::mutex mutex_;
  static inline std::vector<std::function<void()>> actions;
};
