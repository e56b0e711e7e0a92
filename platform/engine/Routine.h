// Resumable routines on C++20 coroutines, started on a component and resumed by the frame loop:
//   Routine Blink() { while (true) { co_await WaitForSeconds(0.5f); ... } }
//   StartCoroutine(Blink());
// A routine ends when it returns, when it is stopped, or when its component is destroyed or its
// object is deactivated. Write routines as member functions or free functions taking arguments by
// value: a coroutine lambda's captures die with the lambda object.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <utility>

#include "platform/compat/Toolchain.h"

class Component;
class Routine;

// What a suspended routine waits for.
struct RoutineWait {
  enum class Kind { None, NextFrame, ScaledSeconds, RealSeconds, EndOfFrame, Predicate, Child };
  Kind kind = Kind::None;
  double until = 0;                 // ScaledSeconds: Time::time; RealSeconds: realtimeSinceStartup
  std::function<bool()> predicate;  // Predicate: resume once it returns true
  long long setInFrame = 0;         // the frame in which the wait began
};

// The shared record of one started routine; a `Coroutine` handle reads it.
struct RoutineState : std::enable_shared_from_this<RoutineState> {
  coro::coroutine_handle<> handle;
  Component* owner = nullptr;
  RoutineWait wait;
  std::shared_ptr<RoutineState> waitingParent;  // resumed as soon as this one ends
  bool running = false;                         // executing right now
  bool finished = false;
  bool stopRequested = false;

  ~RoutineState() {
    if (handle) handle.destroy();
  }
};

// Returned by StartCoroutine; lets the caller stop the routine or ask whether it still runs.
class Coroutine {
 public:
  Coroutine() = default;
  explicit Coroutine(std::shared_ptr<RoutineState> state) : state_(std::move(state)) {}
  bool IsRunning() const { return state_ && !state_->finished; }
  const std::shared_ptr<RoutineState>& State() const { return state_; }
  explicit operator bool() const { return static_cast<bool>(state_); }

 private:
  std::shared_ptr<RoutineState> state_;
};

class Routine {
 public:
  struct promise_type {
    RoutineState* state = nullptr;  // set when started

    Routine get_return_object() { return Routine(coro::coroutine_handle<promise_type>::from_promise(*this)); }
    coro::suspend_always initial_suspend() noexcept { return {}; }
    coro::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };
  using Handle = coro::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle handle) : handle_(handle) {}
  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() {
    if (handle_) handle_.destroy();
  }

  // Hands the coroutine frame over to the scheduler.
  Handle Release() { return std::exchange(handle_, {}); }
  bool Valid() const { return static_cast<bool>(handle_); }

  // Awaiting a routine starts it on the same component and resumes the caller when it ends.
  struct ChildAwaiter {
    Handle child;
    bool await_ready() const noexcept { return !child; }
    template <class Promise>
    bool await_suspend(coro::coroutine_handle<Promise> caller) {
      return SuspendOnChild(caller.promise().state, std::exchange(child, {}));
    }
    void await_resume() const noexcept {}
    ~ChildAwaiter() {
      if (child) child.destroy();
    }
  };
  ChildAwaiter operator co_await() && { return ChildAwaiter{Release()}; }

 private:
  static bool SuspendOnChild(RoutineState* parent, Handle child);
  Handle handle_;
};

namespace routine_detail {
// Records the wait on the running routine; always suspends.
void SetWait(RoutineState* state, RoutineWait wait);

template <class Derived>
struct WaitAwaiter {
  bool await_ready() const noexcept { return false; }
  template <class Promise>
  void await_suspend(coro::coroutine_handle<Promise> caller) {
    SetWait(caller.promise().state, static_cast<Derived*>(this)->MakeWait());
  }
  void await_resume() const noexcept {}
};
}  // namespace routine_detail

// Waits for the next frame (the engine's "yield return null").
struct NextFrame : routine_detail::WaitAwaiter<NextFrame> {
  RoutineWait MakeWait() const;
};

// Waits for the end of the current frame, after every LateUpdate.
struct WaitForEndOfFrame : routine_detail::WaitAwaiter<WaitForEndOfFrame> {
  RoutineWait MakeWait() const;
};

// Waits `seconds` of scaled time (stands still while the time scale is 0).
struct WaitForSeconds : routine_detail::WaitAwaiter<WaitForSeconds> {
  explicit WaitForSeconds(float s) : seconds(s) {}
  float seconds;
  RoutineWait MakeWait() const;
};

// Waits `seconds` of real time, whatever the time scale.
struct WaitForSecondsRealtime : routine_detail::WaitAwaiter<WaitForSecondsRealtime> {
  explicit WaitForSecondsRealtime(float s) : seconds(s) {}
  float seconds;
  RoutineWait MakeWait() const;
};

// Waits until the predicate returns true; it is checked once a frame, from the next frame on.
// With g++ 12, a lambda written inside a co_await expression must own nothing (capture pointers or
// references, never a shared_ptr or a string by value): when a routine suspended there is destroyed,
// the compiler destroys that lambda's captures twice. Keep owners in named locals of the routine.
struct WaitUntil : routine_detail::WaitAwaiter<WaitUntil> {
  explicit WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
  std::function<bool()> predicate;
  RoutineWait MakeWait() const;
};

// Waits while the predicate returns true.
struct WaitWhile : routine_detail::WaitAwaiter<WaitWhile> {
  explicit WaitWhile(std::function<bool()> p) : predicate(std::move(p)) {}
  std::function<bool()> predicate;
  RoutineWait MakeWait() const;
};

namespace routine_detail {
void WaitOn(RoutineState* parent, const std::shared_ptr<RoutineState>& child);
}

// Waits for a routine started earlier with StartCoroutine; resumes in the frame it ends.
struct WaitForRoutine {
  explicit WaitForRoutine(Coroutine c) : coroutine(std::move(c)) {}
  Coroutine coroutine;
  bool await_ready() const noexcept { return !coroutine.IsRunning(); }
  template <class Promise>
  void await_suspend(coro::coroutine_handle<Promise> caller) {
    routine_detail::WaitOn(caller.promise().state, coroutine.State());
  }
  void await_resume() const noexcept {}
};
