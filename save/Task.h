// The outcome of an asynchronous storage or sign-in operation: a value, or the failure that ended it.
// Continuations run on the thread that completes the task (the main thread for HTTP, whose answers come
// in the frame loop), or at once when the task is already complete.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <variant>
#include <vector>

template <class T = std::monostate>
class Task {
 public:
  using Continuation = std::function<void(const Task&)>;

  static Task FromResult(T value) {
    Task task;
    task.Complete(std::move(value), {}, false);
    return task;
  }
  static Task FromError(std::string error) {
    Task task;
    task.Complete(T{}, std::move(error), true);
    return task;
  }

  bool IsCompleted() const {
    const std::lock_guard lock(shared_->mutex);
    return shared_->completed;
  }
  bool IsFaulted() const {
    const std::lock_guard lock(shared_->mutex);
    return shared_->faulted;
  }
  // Only once completed: the value (empty for a faulted task) and the failure's message.
  const T& Result() const { return shared_->value; }
  const std::string& Error() const { return shared_->error; }

  void ContinueWith(Continuation next) const {
    {
      const std::lock_guard lock(shared_->mutex);
      if (!shared_->completed) {
        shared_->continuations.push_back(std::move(next));
        return;
      }
    }
    next(*this);
  }

  // Completes the task once; later calls are ignored.
  void Complete(T value, std::string error, bool faulted) const {
    std::vector<Continuation> continuations;
    {
      const std::lock_guard lock(shared_->mutex);
      if (shared_->completed) return;
      shared_->value = std::move(value);
      shared_->error = std::move(error);
      shared_->faulted = faulted;
      shared_->completed = true;
      continuations.swap(shared_->continuations);
    }
    for (auto& next : continuations) next(*this);
  }
  void SetResult(T value) const { Complete(std::move(value), {}, false); }
  void SetError(std::string error) const { Complete(T{}, std::move(error), true); }

 private:
  struct Shared {
    std::mutex mutex;
    bool completed = false;
    bool faulted = false;
    T value{};
    std::string error;
    std::vector<Continuation> continuations;
  };
  std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
};
