// The thread on which a stand-in for an outside service answers, as the real services' SDKs answer on
// threads of their own. Each answer runs there while the frame that gave it waits, so whatever the answer
// queues for the main thread is queued before that frame goes on: a run replays the same way every time,
// and game code still meets its answers off the main thread.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class AnswerThread {
 public:
  AnswerThread() = default;
  ~AnswerThread();
  AnswerThread(const AnswerThread&) = delete;
  AnswerThread& operator=(const AnswerThread&) = delete;

  // Runs `answer` on the answer thread and returns when it has run. An exception it throws is logged.
  // Where the build has no threads (the web page) it runs here.
  void Run(const std::function<void()>& answer);

  // The id of the answer thread once it has started.
  std::thread::id Id() const;

 private:
  void Loop();

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  const std::function<void()>* job_ = nullptr;
  bool stop_ = false;
  std::thread thread_;
};
