/*
 * Checks a queue that lets any thread hand work to the main thread. InvokeInMainThread adds to a
 * shared static queue, and the invoker component empties it while a frame runs, taking the newest
 * action first. An action that throws ends the emptying for that frame, and what is left waits for
 * the next.
 */
#include "ostrel/MainThreadInvoker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/EngineFixture.h"

namespace {

using Strings = std::vector<std::string>;

class MainThread : public EngineFixture {
 protected:
  Strings ran;
  MainThreadInvoker* invoker = nullptr;
  void SetUp() override { invoker = GameObject::Create("MainThreadInvoker")->AddComponent<MainThreadInvoker>(); }
  auto Note(std::string what) {
    return [this, what] { ran.push_back(what); };
  }
};

TEST_F(MainThread, ActionsQueuedFromAnotherThreadRunInTheNextFrameLastFirst) {
  std::thread worker([this] {
    for (const char* name : {"A", "B", "C"}) MainThreadInvoker::InvokeInMainThread(Note(name));
  });
  // Joining before the frame makes sure that all three actions are queued, which fixes the order
  // in which they run.
  worker.join();
  EXPECT_TRUE(ran.empty());
  Frames(1);
  EXPECT_EQ(ran, (Strings{"C", "B", "A"}));
}

// The follow-up is the newest entry once B has queued it, so it runs ahead of A, which has waited
// longer. The null action must not disturb the others.
TEST_F(MainThread, ActionQueuedByARunningActionRunsNextInTheSameFrame) {
  MainThreadInvoker::InvokeInMainThread(Note("A"));
  MainThreadInvoker::InvokeInMainThread([this] {
    ran.push_back("B");
    MainThreadInvoker::InvokeInMainThread(Note("B's follow-up"));
  });
  MainThreadInvoker::InvokeInMainThread(nullptr);
  Frames(1);
  EXPECT_EQ(ran, (Strings{"B", "B's follow-up", "A"}));
}

// C runs first, then the throwing action ends the frame's work, and A runs one frame later. The
// failed action is not tried again, hence the single error.
TEST_F(MainThread, ThrowingActionIsLoggedAndTheRestRunNextFrame) {
  MainThreadInvoker::InvokeInMainThread(Note("A"));
  MainThreadInvoker::InvokeInMainThread([] { throw std::runtime_error("sign-in completion failed"); });
  MainThreadInvoker::InvokeInMainThread(Note("C"));
  Frames(1);
  EXPECT_EQ(ran, (Strings{"C"}));
  EXPECT_EQ(log->Texts(LogLevel::Error), (Strings{"sign-in completion failed"}));
  Frames(1);
  EXPECT_EQ(ran, (Strings{"C", "A"}));
  EXPECT_EQ(log->Count(LogLevel::Error), 1u);
}

TEST_F(MainThread, EveryActionFromManyThreadsRunsOnceOnTheMainThread) {
  constexpr int kThreads = 4;
  constexpr int kEach = 2000;
  const auto mainThread = std::this_thread::get_id();
  // One slot for each action: number 5 of thread 2 writes slot 2 * 2000 + 5 = 4005. Plain ints are
  // enough as long as the actions run on the main thread alone.
  std::vector<int> runs(kThreads * kEach, 0);
  std::atomic<int> offMain{0};
  std::atomic<int> finished{0};
  std::vector<std::thread> workers;
  for (int t = 0; t < kThreads; ++t) {
    workers.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) {
        MainThreadInvoker::InvokeInMainThread([&, slot = t * kEach + i] {
          ++runs[static_cast<size_t>(slot)];
          if (std::this_thread::get_id() != mainThread) ++offMain;
        });
      }
      ++finished;
    });
  }
  while (finished < kThreads) Frames(1);  // frames pop while the workers push
  for (auto& worker : workers) worker.join();
  // Picks up actions that were pushed after the last frame of the loop had emptied the queue.
  Frames(1);
  EXPECT_EQ(offMain, 0);
  // A lost action would leave a 0 and a repeated one a 2, so counting the slots equal to 1 catches
  // both.
  EXPECT_EQ(std::count(runs.begin(), runs.end(), 1), kThreads * kEach);
}

TEST_F(MainThread, SurvivesSceneLoadsAndASecondInvokerKeepsTheQueue) {
  engine.RegisterScene(0, "Loading", [] {});
  SceneManager::LoadScene(0);
  Frames(1);
  EXPECT_TRUE(invoker->gameObject()->keptAcrossLoads());
  MainThreadInvoker::InvokeInMainThread(Note("queued"));
  // The second invoker is rejected as a duplicate, and this must not clear the queue that already
  // holds an action.
  GameObject::Create("Copy")->AddComponent<MainThreadInvoker>();
  EXPECT_TRUE(log->Contains(LogLevel::Error, "Instance of instance already exists. Destroying"));
  Frames(1);
  EXPECT_EQ(ran, (Strings{"queued"}));
  EXPECT_EQ(MainThreadInvoker::Ins(), invoker);
}

}  // namespace
