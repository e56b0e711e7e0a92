/*
 * Exercises an invoker that holds three static lists: actions run after a delay, actions called
 * every frame until they return true, and actions run after a number of ticks. The lists are
 * served by a timer object, reachable through globalGO, which an add creates when none exists.
 * Running frames advances the first two lists, delayed actions before per-frame ones, while
 * TickingMachine::OneMoreTick advances the third. The timer lives in its scene and takes its
 * pending actions with it when it is destroyed. Exceptions from actions end up in the error log
 * and do not reach the caller.
 */
#include "ostrel/FunctionsInvoker.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "ostrel/TickingMachine.h"
#include "ostrel/Utils.h"
#include "tests/support/EngineFixture.h"

namespace {

using Ostrel::FunctionsInvoker;
using Ostrel::TickingMachine;
using Strings = std::vector<std::string>;

class Invoker : public EngineFixture {
 protected:
  // Shared record of what ran and in which order. The actions from Note write to it through this,
  // so they must not run after the fixture is gone; the name itself is copied into the action.
  Strings ran;
  auto Note(std::string what) {
    return [this, what] { ran.push_back(what); };
  }
};

// The add creates the timer object but does not call the action, even with a delay of 0. The three
// further frames show that a delayed action runs once.
TEST_F(Invoker, ZeroDelayRunsInTheNextPassNotInsideTheAdd) {
  FunctionsInvoker::AddActionWithDelay(Note("a"), 0, false);
  EXPECT_TRUE(ran.empty());
  ASSERT_TRUE(FunctionsInvoker::globalGO);
  EXPECT_EQ(FunctionsInvoker::globalGO->name, "GlobalTimer");
  Frames(1);
  EXPECT_EQ(ran, (Strings{"a"}));
  Frames(3);
  EXPECT_EQ(ran, (Strings{"a"}));
}

TEST_F(Invoker, ZeroDelayAddedFromADelayedActionRunsLaterInTheSamePass) {
  FunctionsInvoker::AddActionWithDelay(
      [this] {
        ran.push_back("outer");
        FunctionsInvoker::AddActionWithDelay(Note("inner"), 0, false);
      },
      0, false);
  FunctionsInvoker::AddActionWithDelay(Note("second"), 0, false);
  Frames(2);
  // The inner action joins the end of the list, so "second", which was added before it, runs
  // first.
  EXPECT_EQ(ran, (Strings{"outer", "second", "inner"}));
}

// Four entries fall due in the same pass, so removing one during the walk must not step over its
// neighbour. The one entry left afterwards is "late", whose 0.5 s has not passed yet.
TEST_F(Invoker, DueActionsRunInOrderAddedWithoutSkipping) {
  for (const char* name : {"a", "b", "c", "d"}) FunctionsInvoker::AddActionWithDelay(Note(name), 0.1f, false);
  FunctionsInvoker::AddActionWithDelay(Note("late"), 0.5f, false);
  RunFor(0.2);
  EXPECT_EQ(ran, (Strings{"a", "b", "c", "d"}));
  EXPECT_EQ(FunctionsInvoker::actionsWithDelay.size(), 1u);
  RunFor(0.5);
  EXPECT_EQ(ran.back(), "late");
}

// Both actions wait 0.1 s, but only the one added with true counts unscaled time. The scaled one
// gains nothing in two seconds at scale 0, and still needs its own delay once the scale is back at
// 1.
TEST_F(Invoker, TimeScaleZeroHoldsScaledActionsOnly) {
  Ostrel::Utils::InvokeAfterDelay(Note("scaled"), 0.1f);
  Ostrel::Utils::InvokeAfterDelay(Note("unscaled"), 0.1f, true);
  Time::SetTimeScale(0);
  RunFor(2);
  EXPECT_EQ(ran, (Strings{"unscaled"}));
  Time::SetTimeScale(1);
  RunFor(0.2);
  EXPECT_EQ(ran, (Strings{"unscaled", "scaled"}));
}

// The entry is removed although it threw. If it stayed, the second frame would log the same error
// again.
TEST_F(Invoker, ThrowingDelayedActionIsLoggedRemovedAndTheWalkGoesOn) {
  FunctionsInvoker::AddActionWithDelay([] { throw std::runtime_error("prize failed"); }, 0, false);
  FunctionsInvoker::AddActionWithDelay(Note("next"), 0, false);
  Frames(2);
  EXPECT_EQ(ran, (Strings{"next"}));
  EXPECT_EQ(log->Texts(LogLevel::Error), (Strings{"prize failed"}));
  EXPECT_TRUE(FunctionsInvoker::actionsWithDelay.empty());
}

TEST_F(Invoker, UpdateActionRunsEveryFrameUntilItSaysDone) {
  int calls = 0;
  // The list has to call its stored callable and not a fresh copy each time. With a copy, left
  // would go from 3 to 2 on every call and the action would never finish.
  FunctionsInvoker::AddUpdateAction([&calls, left = 3]() mutable {
    ++calls;
    return --left == 0;  // its own state carries from frame to frame
  });
  Frames(1);
  Frames(5);
  EXPECT_EQ(calls, 3);
  EXPECT_TRUE(FunctionsInvoker::updateActions.empty());
}

// The walk has to look at the list's current length on each step, since an action may append to
// the list being walked.
TEST_F(Invoker, UpdateActionAddedDuringTheWalkIsCalledInTheSameWalk) {
  FunctionsInvoker::AddUpdateAction([this] {
    ran.push_back("first");
    FunctionsInvoker::AddUpdateAction([this] {
      ran.push_back("added");
      return true;
    });
    return true;
  });
  Frames(1);
  EXPECT_EQ(ran, (Strings{"first", "added"}));
  EXPECT_TRUE(FunctionsInvoker::updateActions.empty());
}

// The throwing action stays in the list and is tried again in the next frame, unlike a delayed
// action that throws. Entries behind it are not reached in that frame, so "third" is missing until
// the failures are used up.
TEST_F(Invoker, ThrowingUpdateActionIsLoggedOncePerFrameAndStopsOnlyThatWalk) {
  int failuresLeft = 2;
  FunctionsInvoker::AddUpdateAction([this] {
    ran.push_back("first");
    return false;
  });
  FunctionsInvoker::AddUpdateAction([&failuresLeft] {
    if (failuresLeft-- > 0) throw std::runtime_error("watchdog broke");
    return true;
  });
  FunctionsInvoker::AddUpdateAction([this] {
    ran.push_back("third");
    return false;
  });
  FunctionsInvoker::AddActionWithDelay(Note("delayed"), 0, false);

  Frames(1);
  // "delayed" was added last and still comes first, because delayed actions are served before
  // per-frame ones.
  EXPECT_EQ(ran, (Strings{"delayed", "first"}));
  EXPECT_EQ(log->Texts(LogLevel::Error), (Strings{"watchdog broke"}));

  Frames(1);
  EXPECT_EQ(ran, (Strings{"delayed", "first", "first"}));
  EXPECT_EQ(log->Count(LogLevel::Error), 2u);

  Frames(1);  // it succeeds now and leaves; the walk reaches the entry behind it
  EXPECT_EQ(ran, (Strings{"delayed", "first", "first", "first", "third"}));
  EXPECT_EQ(log->Count(LogLevel::Error), 2u);
  // The two actions that return false are what remains.
  EXPECT_EQ(FunctionsInvoker::updateActions.size(), 2u);
}

// The timer dies in the middle of its own walk, and the entry queued behind the running action
// goes with it. The add that follows creates a new timer, and the old walk must not run on into
// the new list: "fresh" has a delay of 0 and still waits for the next frame.
TEST_F(Invoker, TimerDestroyedByItsOwnActionStartsAFreshOneWithoutLosingNewEntries) {
  FunctionsInvoker::AddActionWithDelay(
      [this] {
        ran.push_back("destroyer");
        engine.DestroyImmediate(FunctionsInvoker::globalGO.get());
        FunctionsInvoker::AddActionWithDelay(Note("fresh"), 0, false);
      },
      0, false);
  FunctionsInvoker::AddActionWithDelay(Note("dropped with the old timer"), 0, false);
  Frames(1);
  EXPECT_EQ(ran, (Strings{"destroyer"}));
  ASSERT_TRUE(FunctionsInvoker::globalGO);
  Frames(1);
  EXPECT_EQ(ran, (Strings{"destroyer", "fresh"}));
  EXPECT_EQ(log->Count(LogLevel::Error), 0u);
}

// A per-frame action that ends its timer, or adds so many entries that the list moves, still owns what
// it captured until it returns.
TEST_F(Invoker, PerFrameActionOutlivesTheListItChangesWhileItRuns) {
  const std::string captured(200, 'x');  // held on the heap, so a freed copy is caught
  FunctionsInvoker::AddUpdateAction([this, captured] {
    engine.DestroyImmediate(FunctionsInvoker::globalGO.get());
    FunctionsInvoker::AddActionWithDelay(Note("fresh"), 0, false);
    ran.push_back(captured.substr(0, 3));
    // Returning false asks for another call, but the timer that held this action is gone, so no
    // second "xxx" appears in the next frame.
    return false;
  });
  Frames(1);
  EXPECT_EQ(ran, (Strings{"xxx"}));
  Frames(1);
  EXPECT_EQ(ran, (Strings{"xxx", "fresh"}));

  ran.clear();
  int calls = 0;
  FunctionsInvoker::AddUpdateAction([this, captured, &calls] {
    if (++calls == 1) {
      // These entries finish on their first call, so they serve only to make the list grow while
      // its caller is still running.
      for (int i = 0; i < 64; ++i) FunctionsInvoker::AddUpdateAction([] { return true; });
    }
    ran.push_back(captured.substr(0, 2));
    return calls == 2;
  });
  Frames(2);
  EXPECT_EQ(ran, (Strings{"xx", "xx"})) << "the grown list kept the action and its state";
  EXPECT_TRUE(FunctionsInvoker::updateActions.empty());
}

// ---- tick actions ----

struct TickCase {
  int ticks;
  int runsOnTick;
};

class TickActions : public Invoker, public ::testing::WithParamInterface<TickCase> {};

// The action captures tick by reference and so records the number of the tick during which it
// runs. The loop goes past the largest count, and the empty list afterwards shows that the action
// was removed.
TEST_P(TickActions, RunOnTheNthTickAfterTheyWereAdded) {
  int ranOn = 0;
  int tick = 0;
  FunctionsInvoker::AddTickAction([&] { ranOn = tick; }, GetParam().ticks);
  for (tick = 1; tick <= 5; ++tick) TickingMachine::OneMoreTick();
  EXPECT_EQ(ranOn, GetParam().runsOnTick);
  EXPECT_TRUE(FunctionsInvoker::tickActions.empty());
}

// Counts of 0 and below behave like 1: the action runs on the next tick, not at once.
INSTANTIATE_TEST_SUITE_P(Counts, TickActions,
                         ::testing::Values(TickCase{3, 3}, TickCase{1, 1}, TickCase{0, 1}, TickCase{-4, 1}));

// The inner action is added during tick 1 with a count of 1 and runs on tick 2. The tick in
// progress must not be counted for entries that are added during it.
TEST_F(Invoker, TickActionAddedFromATickActionWaitsItsFullCount) {
  int tick = 0;
  std::vector<int> ranOn;
  FunctionsInvoker::AddTickAction(
      [&] {
        ranOn.push_back(tick);
        FunctionsInvoker::AddTickAction([&] { ranOn.push_back(tick); }, 1);
      },
      1);
  for (tick = 1; tick <= 3; ++tick) TickingMachine::OneMoreTick();
  EXPECT_EQ(ranOn, (std::vector<int>{1, 2}));
}

// The forcing action starts a second tick inside the first, so the single outer call amounts to
// two. "two" is due by then and "three" has one tick left; were the forced tick counted twice,
// "three" would run too early. The forcing action must also not run again in the tick it forces.
TEST_F(Invoker, TickForcedFromATickActionIsCountedOnce) {
  std::vector<std::string> order;
  FunctionsInvoker::AddTickAction(
      [&] {
        order.push_back("forcer");
        TickingMachine::OneMoreTick();
      },
      1);
  FunctionsInvoker::AddTickAction([&] { order.push_back("two"); }, 2);
  FunctionsInvoker::AddTickAction([&] { order.push_back("three"); }, 3);
  TickingMachine::OneMoreTick();  // plus the forced one: two ticks in all
  EXPECT_EQ(order, (Strings{"forcer", "two"}));
  TickingMachine::OneMoreTick();
  EXPECT_EQ(order, (Strings{"forcer", "two", "three"}));
}

TEST_F(Invoker, ThrowingTickActionIsLoggedAndRemoved) {
  FunctionsInvoker::AddTickAction([] { throw std::runtime_error("cooldown broke"); }, 1);
  FunctionsInvoker::AddTickAction(Note("next"), 1);
  // The second tick would log the error again if the failed action had stayed in the list.
  TickingMachine::OneMoreTick();
  TickingMachine::OneMoreTick();
  EXPECT_EQ(ran, (Strings{"next"}));
  EXPECT_EQ(log->Texts(LogLevel::Error), (Strings{"cooldown broke"}));
}

// ---- the timer belongs to its scene ----

TEST_F(Invoker, ActionsOfAnUnloadedSceneNeverRunAndItsTimerStopsCounting) {
  engine.RegisterScene(0, "Loading", [] {});
  engine.RegisterScene(1, "Menu", [] {});
  SceneManager::LoadScene(0);
  Frames(1);
  // Taken before the first add, so that the differences below come from the timer alone.
  const size_t listenersBefore = TickingMachine::EveryTick.ListenerCount();

  FunctionsInvoker::AddActionWithDelay(Note("delayed"), 0.5f, false);
  FunctionsInvoker::AddUpdateAction([this] {
    ran.push_back("update");
    return false;
  });
  FunctionsInvoker::AddTickAction(Note("tick"), 2);
  // The timer subscribes once for itself, not once for each tick action.
  EXPECT_EQ(TickingMachine::EveryTick.ListenerCount(), listenersBefore + 1);
  Ref<GameObject> oldTimer = FunctionsInvoker::globalGO;

  SceneManager::LoadScene(1);
  Frames(1);
  // The reference turns false once the object is destroyed, which shows that the timer was not
  // carried into the next scene.
  EXPECT_FALSE(oldTimer);
  EXPECT_EQ(TickingMachine::EveryTick.ListenerCount(), listenersBefore);

  FunctionsInvoker::AddTickAction(Note("menu tick"), 1);
  EXPECT_TRUE(FunctionsInvoker::globalGO);
  EXPECT_EQ(FunctionsInvoker::globalGO->sceneIndex(), 1);
  EXPECT_EQ(TickingMachine::EveryTick.ListenerCount(), listenersBefore + 1);
  // Two ticks and one second are enough for each action of the old scene to have run had it
  // survived: its tick action needed two ticks and its delayed one 0.5 s.
  TickingMachine::OneMoreTick();
  TickingMachine::OneMoreTick();
  RunFor(1);
  EXPECT_EQ(ran, (Strings{"menu tick"}));
}

}  // namespace
