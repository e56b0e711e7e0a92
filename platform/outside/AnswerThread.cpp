/*
 * Hands one answer at a time to a worker thread through job_, under mutex_: Run posts a pointer
 * and waits, Loop runs it and clears it.
 */
#include "platform/outside/AnswerThread.h"

#include <exception>
#include <string>

#include "platform/log/Log.h"

namespace {

// An exception leaving a thread's function would end the process.
void RunGuarded(const std::function<void()>& answer) {
  try {
    answer();
  } catch (const std::exception& e) {
    Log::Error(std::string("An outside service's answer failed: ") + e.what());
  } catch (...) {
    Log::Error("An outside service's answer failed");
  }
}

}  // namespace

AnswerThread::~AnswerThread() {
  {
    const std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void AnswerThread::Run(const std::function<void()>& answer) {
#ifdef __EMSCRIPTEN__
  RunGuarded(answer);
#else
  std::unique_lock lock(mutex_);
  if (!thread_.joinable()) thread_ = std::thread([this] { Loop(); });
  // Callers take turns here; an answer calling Run on its own thread would wait for itself
  // forever.
  done_.wait(lock, [this] { return job_ == nullptr; });
  job_ = &answer;
  wake_.notify_all();
  // Tested against this answer, not null, since another waiting caller may post its own first.
  done_.wait(lock, [this, &answer] { return job_ != &answer; });
#endif
}

std::thread::id AnswerThread::Id() const {
  const std::lock_guard lock(mutex_);
  return thread_.get_id();
}

void AnswerThread::Loop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stop_ || job_ != nullptr; });
    // Leaves only with no job posted, so one already posted still runs during shutdown.
    if (job_ == nullptr) return;
    const std::function<void()>* job = job_;
    lock.unlock();
    RunGuarded(*job);
    lock.lock();
    job_ = nullptr;
    done_.notify_all();
  }
}
