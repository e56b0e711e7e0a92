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
    auto entry = std::make_shared<Entry>(Entry{++core_->lastId, std::move(listener), true});
    core_->entries.push_back(entry);
    return entry->id;
  }

  void Remove(ListenerId id) { RemoveFrom(*core_, id); }

  void Clear() {
    for (auto& entry : core_->entries) entry->alive = false;
    core_->entries.clear();
  }

  bool HasListeners() const { return !core_->entries.empty(); }
  size_t ListenerCount() const { return core_->entries.size(); }

  void Raise(Args... args) const {
    if (core_->entries.empty()) return;
    const auto snapshot = core_->entries;
    for (const auto& entry : snapshot) {
      if (entry->alive) entry->listener(args...);
    }
  }

  // Removes the listener `id` when called, or does nothing once the notification is gone (a listener
  // may outlive the run that held the notification).
  std::function<void()> Remover(ListenerId id) const {
    return [core = std::weak_ptr<Core>(core_), id] {
      if (const auto alive = core.lock()) RemoveFrom(*alive, id);
    };
  }

 private:
  struct Entry {
    ListenerId id;
    Listener listener;
    bool alive;
  };
  struct Core {
    std::vector<std::shared_ptr<Entry>> entries;
    ListenerId lastId = 0;
  };
  static void RemoveFrom(Core& core, ListenerId id) {
    for (auto it = core.entries.begin(); it != core.entries.end(); ++it) {
      if ((*it)->id == id) {
        (*it)->alive = false;
        core.entries.erase(it);
        return;
      }
    }
  }
  std::shared_ptr<Core> core_ = std::make_shared<Core>();
};

// Removes its listener when it goes out of scope, so a component's subscription ends with it; harmless
// after the notification itself is gone.
class Subscription {
 public:
  Subscription() = default;
  template <class... Args>
  Subscription(Notification<Args...>& notification, typename Notification<Args...>::Listener listener) {
    remove_ = notification.Remover(notification.Add(std::move(listener)));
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
