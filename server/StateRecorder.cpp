/*
 * Collects states in a map under a mutex and writes them to the store from its own thread.
 * Remember replaces a player's pending state, Flush takes the whole map and writes it unlocked,
 * and Stop ends the thread before a last Flush.
 */
#include "server/StateRecorder.h"

#include <charconv>

#include "server/PlayerStore.h"
#include "story/records/Json.h"

StateRecorder::StateRecorder(PlayerStore& store, std::chrono::milliseconds period)
    : store_(store), period_(period), thread_([this] { Run(); }) {}

StateRecorder::~StateRecorder() { Stop(); }

void StateRecorder::Remember(State&& state) {
  if (!state.id) return;
  const std::string& text = *state.id;
  std::int64_t id = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
  // The number must fill the whole text: "12a" and values beyond 64 bits are dropped.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return;
  {
    std::lock_guard lock(mutex_);
    std::swap(pending_[id], state);
  }
  // The replaced state is freed here, outside the lock.
}

void StateRecorder::Flush() {
  std::map<std::int64_t, State> batch;
  {
    std::lock_guard lock(mutex_);
    batch.swap(pending_);
  }
  for (const auto& [id, state] : batch) {
    if (store_.Exists(id)) store_.Save(id, WriteJson(state));
  }
}

void StateRecorder::Stop() {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    stopping_ = true;
  }
  wake_.notify_all();
  // Joined without the lock, which Run needs to finish.
  if (thread_.joinable()) thread_.join();
  Flush();
}

void StateRecorder::Run() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    wake_.wait_for(lock, period_, [this] { return stopping_; });
    // Flush locks the same mutex, so holding it here would deadlock.
    lock.unlock();
    Flush();
    lock.lock();
  }
}
