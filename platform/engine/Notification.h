// Multicast callbacks without results, raised in subscription order. Listeners added while a
// notification is being raised are first called on the next raise; listeners removed while it is
// being raised are not called any more, not even later in the same raise.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

using ListenerId = std::uint64_t;

template <class... Args>
class Notification {
 public:
  using Listener = std::function<void(Args...)>;

  Notification() = default;
  Notification(const Notification&) = delete;
  Notification& operator=(const Notification&) = delete;

  ListenerId Add(Listener listener) {
    auto entry = std::make_shared<Entry>(Entry{++lastId_, std::move(listener), true});
    entries_.push_back(entry);
    return entry->id;
  }

  void Remove(ListenerId id) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if ((*it)->id == id) {
        (*it)->alive = false;
        entries_.erase(it);
        return;
      }
    }
  }

  void Clear() {
    for (auto& entry : entries_) entry->alive = false;
    entries_.clear();
  }

  bool HasListeners() const { return !entries_.empty(); }
  size_t ListenerCount() const { return entries_.size(); }

  void Raise(Args... args) const {
    if (entries_.empty()) return;
    const auto snapshot = entries_;
    for (const auto& entry : snapshot) {
      if (entry->alive) entry->listener(args...);
    }
  }

 private:
  struct Entry {
    ListenerId id;
    Listener listener;
    bool alive;
  };
  std::vector<std::shared_ptr<Entry>> entries_;
  ListenerId lastId_ = 0;
};

// Removes its listener when it goes out of scope, so a component's subscription ends with it.
class Subscription {
 public:
  Subscription() = default;
  template <class... Args>
  Subscription(Notification<Args...>& notification, typename Notification<Args...>::Listener listener) {
    const ListenerId id = notification.Add(std::move(listener));
    remove_ = [&notification, id] { notification.Remove(id); };
  }
  Subscription(Subscription&& other) noexcept : remove_(std::exchange(other.remove_, nullptr)) {}
  Subscription& operator=(Subscription&& other) noexcept {
    if (this != &other) {
      Reset();
      remove_ = std::exchange(other.remove_, nullptr);
    }
    return *this;
  }
  // A copied component subscribes for itself; the copy starts empty.
  Subscription(const Subscription&) {}
  Subscription& operator=(const Subscription& other) {
    if (this != &other) Reset();
    return *this;
  }
  ~Subscription() { Reset(); }

  void Reset() {
    if (remove_) std::exchange(remove_, nullptr)();
  }
  bool Active() const { return static_cast<bool>(remove_); }

 private:
  std::function<void()> remove_;
};
