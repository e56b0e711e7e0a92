// The run and its parts: each run keeps its own, made on first use and gone with it, last made first;
// the latest live run is the current one; a seed replays the run's draws; a listener may outlive the
// run whose notification it listened to.
#include "platform/engine/Run.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/Notification.h"

namespace {

struct Counter {
  int value = 0;
};

std::vector<std::string>* gone = nullptr;

struct First {
  ~First() { gone->push_back("first"); }
};
// Reaches the part made before it while it goes.
struct Second {
  ~Second() { gone->push_back(Run::Current().Get<Counter>().value == 7 ? "second, counter still 7" : "second"); }
};

std::atomic<int> made{0};
struct Slow {
  Slow() {
    ++made;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
};

struct Announcer {
  Notification<int> said;
};

TEST(Run, EachRunKeepsItsOwnPartsAndTheLatestLiveOneIsCurrent) {
  ::Run outer(1);
  Run::Current().Get<Counter>().value = 5;
  {
    ::Run inner(2);
    EXPECT_EQ(&Run::Current(), &inner);
    EXPECT_EQ(Run::Current().Get<Counter>().value, 0) << "a new run starts from nothing";
    Run::Current().Get<Counter>().value = 9;
  }
  EXPECT_EQ(&Run::Current(), &outer);
  EXPECT_EQ(Run::Current().Get<Counter>().value, 5) << "the inner run changed only its own";
  EXPECT_EQ(&outer.Get<Counter>(), &outer.Get<Counter>()) << "made once";
}

TEST(Run, PartsGoWithTheRunLastMadeFirst) {
  std::vector<std::string> order;
  gone = &order;
  {
    ::Run run(1);
    run.Get<Counter>().value = 7;
    run.Get<First>();
    run.Get<Second>();
  }
  EXPECT_EQ(order, (std::vector<std::string>{"second, counter still 7", "first"}));
  gone = nullptr;
}

TEST(Run, ASeedReplaysTheDrawsOfTheRun) {
  const auto draws = [](std::uint64_t seed) {
    ::Run run(seed);
    std::vector<std::uint64_t> out;
    for (int i = 0; i < 4; ++i) out.push_back(run.Random()());
    return out;
  };
  EXPECT_EQ(draws(3), draws(3));
  EXPECT_NE(draws(3), draws(4));
  const ::Run unseeded;
  const ::Run alsoUnseeded;
  EXPECT_NE(unseeded.seed(), alsoUnseeded.seed()) << "without a seed, a run draws its own";
}

TEST(Run, EveryNewRunIsLinkedAsItStarts) {
  int linked = 0;
  Run::SetLinker([&linked] {
    ++linked;
    Run::Current().Get<Counter>().value = 42;
  });
  {
    ::Run first(1);
    EXPECT_EQ(first.Get<Counter>().value, 42) << "linked while it is the current run";
    ::Run second(2);
    EXPECT_EQ(second.Get<Counter>().value, 42);
  }
  Run::SetLinker(nullptr);
  EXPECT_EQ(linked, 2);
}

TEST(Run, APartIsMadeOnceWhenManyThreadsAskAtOnce) {
  made = 0;
  ::Run run(1);
  std::vector<std::thread> threads;
  std::atomic<Slow*> seen[8] = {};
  for (int i = 0; i < 8; ++i) threads.emplace_back([&, i] { seen[i] = &run.Get<Slow>(); });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(made.load(), 1);
  for (const auto& part : seen) EXPECT_EQ(part.load(), &run.Get<Slow>());
}

TEST(Run, AListenerMayOutliveTheRunOfItsNotification) {
  std::vector<int> heard;
  Subscription listening;
  {
    ::Run run(1);
    listening = Subscription(run.Get<Announcer>().said, [&heard](int value) { heard.push_back(value); });
    run.Get<Announcer>().said.Raise(1);
  }
  listening.Reset();  // its notification is gone with the run: nothing to remove from
  EXPECT_EQ(heard, std::vector<int>{1});
}

}  // namespace
