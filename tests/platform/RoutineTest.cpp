/*
 * Checks when routines started on a component run, wait, finish and are cut off, counted in engine
 * frames. One component holds small routines that append words tagged with the current frame
 * number to a shared trace. Tests start some of them, step the engine by hand and compare the
 * trace with an exact list, so a resume that comes a frame early or late fails just as a missing
 * one does. The handle that a start returns tells whether the routine is still alive.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "tests/support/EngineFixture.h"

namespace {

// A component whose routines write what they reach, tagged with the frame number.
class Runner : public Component {
 public:
  std::vector<std::string> trace;
  bool flag = false;

  void Mark(const std::string& what) { trace.push_back(what + "@" + std::to_string(Time::frameCount())); }

  Routine Seconds(float s) {
    Mark("begin");
    co_await WaitForSeconds(s);
    Mark("end");
  }
  Routine Realtime(float s) {
    co_await WaitForSecondsRealtime(s);
    Mark("real");
  }
  Routine Frames() {
    Mark("a");
    co_await NextFrame();
    Mark("b");
    co_await NextFrame();
    Mark("c");
  }
  Routine EndOfFrame() {
    co_await WaitForEndOfFrame();
    Mark("eof");
  }
  Routine Until() {
    // The predicate reads the component through this, so the component has to outlive the wait.
    co_await WaitUntil([this] { return flag; });
    Mark("until");
  }
  Routine Child() {
    Mark("child");
    co_await NextFrame();
    Mark("child done");
  }
  Routine Parent() {
    Mark("parent");
    co_await Child();
    Mark("parent done");
  }
  // The co_return alone makes this a coroutine; it ends without ever waiting.
  Routine ImmediateChild() { co_return; }
  Routine ParentOfImmediate() {
    co_await ImmediateChild();
    Mark("no wait");
  }
  Routine Throws() {
    co_await NextFrame();
    throw std::runtime_error("routine failed");
  }
  Routine Forever() {
    while (true) {
      co_await NextFrame();
      Mark("tick");
    }
  }
  Routine WaitsOn(Coroutine other) {
    co_await WaitForRoutine(other);
    Mark("joined");
  }
  Routine UpdateOrder() { co_await NextFrame(); Mark("routine"); }
  void Update() override {
    if (markUpdates) Mark("update");
  }
  void LateUpdate() override {
    if (markUpdates) Mark("late");
  }
  // Off by default, so that the per-frame callbacks stay out of the traces of the other tests.
  bool markUpdates = false;
};

class Routines : public EngineFixture {
 protected:
  // Declared before the runner because members are initialised in order and AddComponent needs the
  // object.
  GameObject* go = GameObject::Create("runner");
  Runner* r = go->AddComponent<Runner>();
  using Trace = std::vector<std::string>;
};

TEST_F(Routines, FirstStretchRunsAtOnceAndNextFrameResumesOncePerFrame) {
  r->StartCoroutine(r->Frames());
  EXPECT_EQ(r->trace, (Trace{"a@0"}));
  // Frame 1 writes b, frame 2 writes c and ends the routine; frame 3 shows that nothing follows.
  Frames(3);
  EXPECT_EQ(r->trace, (Trace{"a@0", "b@1", "c@2"}));
}

TEST_F(Routines, RoutinesResumeBetweenUpdateAndLateUpdate) {
  Frames(1);
  r->markUpdates = true;
  r->StartCoroutine(r->UpdateOrder());
  Frames(1);
  EXPECT_EQ(r->trace, (Trace{"update@2", "routine@2", "late@2"}));
}

TEST_F(Routines, ScaledWaitFollowsTimeScaleRealWaitDoesNot) {
  Time::SetTimeScale(0);
  r->StartCoroutine(r->Seconds(0.5f));
  r->StartCoroutine(r->Realtime(0.5f));
  // Four steps make one real second. The real wait of 0.5 is over at the second step (2 x 0.25),
  // while the scaled one gains nothing at scale 0. After the scale returns to 1, steps 5 and 6
  // supply its 0.5, hence end@6.
  for (int i = 0; i < 4; ++i) engine.Step(0.25);
  EXPECT_EQ(r->trace, (Trace{"begin@0", "real@2"}));
  Time::SetTimeScale(1);
  for (int i = 0; i < 3; ++i) engine.Step(0.25);
  EXPECT_EQ(r->trace, (Trace{"begin@0", "real@2", "end@6"}));
}

TEST_F(Routines, ZeroSecondWaitStillWaitsAFrame) {
  r->StartCoroutine(r->Seconds(0));
  Frames(1);
  EXPECT_EQ(r->trace, (Trace{"begin@0", "end@1"}));
}

TEST_F(Routines, EndOfFrameResumesInTheSameFrame) {
  Frames(1);
  r->StartCoroutine(r->EndOfFrame());
  EXPECT_TRUE(r->trace.empty());
  Frames(1);
  EXPECT_EQ(r->trace, (Trace{"eof@2"}));
}

TEST_F(Routines, PredicateIsPolledEachFrame) {
  r->StartCoroutine(r->Until());
  Frames(5);
  EXPECT_TRUE(r->trace.empty());
  // Set between frames, so the poll in frame 6 is the first to see it.
  r->flag = true;
  Frames(1);
  EXPECT_EQ(r->trace, (Trace{"until@6"}));
}

TEST_F(Routines, AwaitedRoutineResumesCallerTheFrameItEnds) {
  r->StartCoroutine(r->Parent());
  EXPECT_EQ(r->trace, (Trace{"parent@0", "child@0"}));
  Frames(1);
  EXPECT_EQ(r->trace, (Trace{"parent@0", "child@0", "child done@1", "parent done@1"}));

  // No frame is stepped after this, so the count is still 1: the parent runs through its finished
  // child to the end inside StartCoroutine.
  r->trace.clear();
  r->StartCoroutine(r->ParentOfImmediate());
  EXPECT_EQ(r->trace, (Trace{"no wait@1"}));
}

TEST_F(Routines, WaitForRoutineJoinsARunningRoutine) {
  Coroutine frames = r->StartCoroutine(r->Frames());
  r->StartCoroutine(r->WaitsOn(frames));
  Frames(3);
  EXPECT_EQ(r->trace, (Trace{"a@0", "b@1", "c@2", "joined@2"}));
  EXPECT_FALSE(frames.IsRunning());
}

TEST_F(Routines, StopEndsOneOrAll) {
  Coroutine forever = r->StartCoroutine(r->Forever());
  Frames(2);
  r->StopCoroutine(forever);
  EXPECT_FALSE(forever.IsRunning());
  Frames(2);
  EXPECT_EQ(r->trace.size(), 2u);

  r->StartCoroutine(r->Forever());
  r->StartCoroutine(r->Forever());
  // Both new routines are still waiting for their first frame, so neither adds a tick to the two
  // already there.
  r->StopAllCoroutines();
  Frames(2);
  EXPECT_EQ(r->trace.size(), 2u);
}

TEST_F(Routines, DeactivatingTheObjectEndsRoutinesDisablingTheComponentDoesNot) {
  Coroutine a = r->StartCoroutine(r->Forever());
  r->SetEnabled(false);
  Frames(1);
  EXPECT_TRUE(a.IsRunning());
  EXPECT_EQ(r->trace.size(), 1u);

  go->SetActive(false);
  EXPECT_FALSE(a.IsRunning());
  // Activating the object again does not revive the routine: the single tick from frame 1 stays
  // the only one.
  go->SetActive(true);
  Frames(2);
  EXPECT_EQ(r->trace.size(), 1u);
}

TEST_F(Routines, DestroyingTheObjectEndsRoutines) {
  Coroutine a = r->StartCoroutine(r->Forever());
  Object::Destroy(go);
  Frames(1);
  // The handle is still asked after its component is gone; r and go are not touched from here on.
  EXPECT_FALSE(a.IsRunning());
  Frames(2);  // nothing resumes a freed component
}

TEST_F(Routines, StartingOnInactiveObjectIsRefused) {
  go->SetActive(false);
  // A refused start still returns a handle, one that is not running, and not even the first
  // stretch is run.
  Coroutine c = r->StartCoroutine(r->Frames());
  EXPECT_FALSE(c.IsRunning());
  EXPECT_TRUE(r->trace.empty());
  EXPECT_TRUE(log->Contains(LogLevel::Error, "inactive"));
}

TEST_F(Routines, ExceptionEndsTheRoutineWithAnError) {
  Coroutine c = r->StartCoroutine(r->Throws());
  // The throw in frame 1 does not leave the engine's step; it ends the routine and its text goes
  // to the error log.
  Frames(2);
  EXPECT_FALSE(c.IsRunning());
  EXPECT_TRUE(log->Contains(LogLevel::Error, "routine failed"));
}

}  // namespace
