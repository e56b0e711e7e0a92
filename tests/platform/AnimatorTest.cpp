/*
 * Checks the animator as a timed state machine: states with a length, events at points along them,
 * and transitions driven by triggers, bools or exit time. The fixture steps the engine in frames
 * of a sixtieth of a second, so half a second is 30 frames and a callback can be expected on an
 * exact frame. Most callbacks write to one list, which shows order and timing together. Parameters
 * set between frames are acted on when the next frame runs.
 */
#include "platform/anim/Animator.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "tests/support/EngineFixture.h"

namespace {

// A window's machine as the scenes build it: an idle state, an opening and a closing state, a bool
// "Disable" and a trigger "Hide" that closes from any state.
class AnimatorTest : public EngineFixture {
 protected:
  // Declared before anim, whose initializer adds the component to this object.
  GameObject* object = GameObject::Create("window");
  Animator* anim = object->AddComponent<Animator>();
  std::vector<std::string> seen;

  AnimatorTest() {
    // Idle comes first because the first state added is the one a running animator enters. The
    // state and the bool that share the name Disable are kept apart.
    anim->AddState("Idle", 0, true);
    anim->AddState("Enable", 0.5f);
    anim->AddState("Disable", 0.5f);
    anim->AddBool("Disable");
    anim->AddTrigger("Hide");
  }

  // Records "name@frame" when the callback runs.
  Animator::Callback Note(std::string name) {
    // The name is captured by value because the callback outlives this call. The frame number is
    // read when the callback runs, not when it is made.
    return [this, name] { seen.push_back(name + "@" + std::to_string(Time::frameCount())); };
  }
};

using Seen = std::vector<std::string>;

// Runs `play` from inside a frame: a component's Update, as game code calls it.
class CallOnFrame : public Component {
 public:
  long long frame = 0;
  std::function<void()> call;

 protected:
  void Update() override {
    // The frame count passes the chosen value once, so the call is made a single time. Without a
    // call set, nothing happens.
    if (Time::frameCount() == frame && call) call();
  }
};

TEST_F(AnimatorTest, EndEventFiresOnTheFrameTheClipEnds) {
  struct Case {
    float length;
    long long endFrame;  // at 60 frames a second, played before frame 1
  };
  // The end frame is the length times 60, so 0.7 gives 42. Lengths such as 0.7 and 7/60 have no
  // exact float value, and a strict comparison could end them a frame late. A length of zero still
  // needs one frame to end.
  for (const Case c : {Case{0.5f, 30}, Case{0.25f, 15}, Case{7.0f / 60.0f, 7}, Case{0.7f, 42}, Case{0, 1}}) {
    SCOPED_TRACE(c.length);
    auto* go = GameObject::Create("row");
    auto* a = go->AddComponent<Animator>();
    a->AddState("Idle", 0);
    a->AddState("Close", c.length);
    long long firedAt = -1;
    int fired = 0;
    a->AddEndEvent("Close", [&] {
      firedAt = Time::frameCount();
      ++fired;
    });
    // The frame count runs on from case to case, so the end is measured from here.
    const long long start = Time::frameCount();
    ASSERT_TRUE(a->Play("Close"));
    // Two seconds go well past the longest clip, so a second firing would be noticed.
    RunFor(2);
    EXPECT_EQ(firedAt - start, c.endFrame);
    EXPECT_EQ(fired, 1);  // once, though the state stays at its end
    EXPECT_GE(a->normalizedTime(), 1.0f);
    EXPECT_TRUE(a->IsInState("Close"));
    Object::Destroy(go);
    Frames(1);
  }
}

TEST_F(AnimatorTest, FrameTimesThatSumShortOfTheLengthStillEndIt) {
  anim->AddEndEvent("Disable", Note("end"));
  anim->Play("Disable");
  for (int i = 0; i < 25; ++i) engine.Step(0.02);  // 0.02 as a float is a hair under 0.02
  // Twenty-five steps of 0.02 make up the 0.5 second clip. Without some tolerance the rounding
  // would push the end to step 26.
  EXPECT_EQ(seen, (Seen{"end@25"}));
}

TEST_F(AnimatorTest, PlayedFromAnUpdateCountsFromTheNextFrame) {
  auto* caller = GameObject::Create("caller")->AddComponent<CallOnFrame>();
  caller->frame = 5;
  caller->call = [this] { anim->Play("Disable"); };
  anim->AddEndEvent("Disable", Note("end"));
  RunFor(2);
  // The frame that calls Play adds no time to the clip, so the end comes at 5 + 30 = 35.
  EXPECT_EQ(seen, (Seen{"end@35"}));
}

TEST_F(AnimatorTest, EventsAtNormalisedTimesAndEveryLoop) {
  anim->AddState("Blink", 0.5f, true);
  anim->AddEvent("Blink", 0, Note("start"));
  anim->AddEvent("Blink", 0.5f, Note("half"));
  anim->AddEndEvent("Blink", Note("end"));
  anim->Play("Blink");
  RunFor(1);
  // The event at 0 fires on the first frame after Play and again at each wrap, on the same frame
  // as the end event and after it.
  EXPECT_EQ(seen, (Seen{"start@1", "half@15", "end@30", "start@30", "half@45", "end@60", "start@60"}));
  // The normalised time counts whole loops: one second of a 0.5 second clip gives 2.
  EXPECT_NEAR(anim->normalizedTime(), 2.0f, 1e-4f);
}

TEST_F(AnimatorTest, PlayRestartsAStateAlreadyPlaying) {
  anim->AddEndEvent("Disable", Note("end"));
  anim->Play("Disable");
  Frames(20);
  anim->Play("Disable");
  EXPECT_FLOAT_EQ(anim->normalizedTime(), 0.0f);
  RunFor(1);
  // The restart at frame 20 gives a full 30 frames more, hence 50. Had the second Play been
  // ignored, the end would have come at 30.
  EXPECT_EQ(seen, (Seen{"end@50"}));

  seen.clear();
  anim->Play("Disable", 0.5f);  // from the middle: half the clip is left
  const long long start = Time::frameCount();
  RunFor(1);
  EXPECT_EQ(seen, (Seen{"end@" + std::to_string(start + 15)}));
}

TEST_F(AnimatorTest, TriggerIsConsumedByOneTransition) {
  anim->AddAnyStateTransition("Disable").If("Hide");
  // The way back to Idle is what exposes a trigger left set: it would close the window again and
  // add a second entry to seen.
  anim->AddTransition("Disable", "Idle").WithExitTime(1);
  anim->OnStateEnter("Disable", Note("closing"));

  anim->SetTrigger("Hide");
  anim->SetTrigger("Hide");  // setting it twice is still one trigger
  EXPECT_TRUE(anim->IsTriggerSet("Hide"));
  Frames(1);
  EXPECT_TRUE(anim->IsInState("Disable"));
  EXPECT_FALSE(anim->IsTriggerSet("Hide"));
  RunFor(2);
  EXPECT_TRUE(anim->IsInState("Idle"));
  EXPECT_EQ(seen, (Seen{"closing@1"}));

  anim->SetTrigger("Hide");
  // Withdrawn before a frame could act on it, so no transition follows.
  anim->ResetTrigger("Hide");
  RunFor(1);
  EXPECT_TRUE(anim->IsInState("Idle"));
  EXPECT_EQ(seen.size(), 1u);
}

TEST_F(AnimatorTest, TriggerWaitsForAStateThatCanUseIt) {
  anim->AddTransition("Idle", "Disable").If("Hide");
  // Enable has no transition that asks for Hide, so the trigger stays set for as long as this
  // state plays.
  anim->Play("Enable");
  anim->AddTransition("Enable", "Idle").WithExitTime(1);
  anim->SetTrigger("Hide");
  Frames(10);
  EXPECT_TRUE(anim->IsInState("Enable"));
  EXPECT_TRUE(anim->IsTriggerSet("Hide"));
  RunFor(1);  // Enable ends, goes back to Idle, and Idle uses the trigger
  EXPECT_TRUE(anim->IsInState("Disable"));
  EXPECT_FALSE(anim->IsTriggerSet("Hide"));
}

TEST_F(AnimatorTest, AnyStateTransitionRestartsItsOwnStateOnlyWhenAllowed) {
  for (const bool toSelf : {false, true}) {
    SCOPED_TRACE(toSelf);
    auto* a = GameObject::Create("row")->AddComponent<Animator>();
    a->AddState("Idle", 0);
    a->AddState("Buy", 1);
    a->AddTrigger("Buy");
    a->AddAnyStateTransition("Buy").If("Buy").ToSelf(toSelf);
    a->Play("Buy");
    // Takes the one-second state to 0.5, so a time below 0.1 after the next frame can only come
    // from a restart.
    Frames(30);
    a->SetTrigger("Buy");
    Frames(1);
    EXPECT_EQ(a->normalizedTime() < 0.1f, toSelf);
    EXPECT_EQ(a->IsTriggerSet("Buy"), !toSelf);  // an unused trigger waits
  }
}

TEST_F(AnimatorTest, BoolTransitionsFollowTheValue) {
  anim->AddTransition("Idle", "Disable").If("Disable");
  anim->AddTransition("Disable", "Enable").IfNot("Disable");
  anim->AddTransition("Enable", "Idle").WithExitTime(1);
  anim->OnStateEnter("Disable", Note("out"));
  anim->OnStateEnter("Enable", Note("in"));

  Frames(3);
  EXPECT_TRUE(anim->IsInState("Idle"));
  anim->SetBool("Disable", true);
  EXPECT_TRUE(anim->GetBool("Disable"));
  RunFor(2);  // stays out while the bool holds; no re-entering
  EXPECT_TRUE(anim->IsInState("Disable"));
  anim->SetBool("Disable", false);
  RunFor(2);
  EXPECT_TRUE(anim->IsInState("Idle"));
  // The bool is set after frame 3 and acts on frame 4. The 120 frames that follow end at 123, so
  // clearing it acts on 124.
  EXPECT_EQ(seen, (Seen{"out@4", "in@124"}));
}

TEST_F(AnimatorTest, ExitTimeWaitsForTheStateAndItsEndEventComesFirst) {
  anim->AddTransition("Disable", "Idle").WithExitTime(1);
  // Records the state at the time of the call, which shows that the event runs before the
  // transition on the same frame leaves Disable.
  anim->AddEndEvent("Disable", [this] { seen.push_back("end in " + anim->currentStateName()); });
  anim->Play("Disable");
  Frames(29);
  EXPECT_TRUE(anim->IsInState("Disable"));
  Frames(1);
  EXPECT_EQ(seen, (Seen{"end in Disable"}));
  EXPECT_TRUE(anim->IsInState("Idle"));
}

TEST_F(AnimatorTest, NothingRunsWhileTheObjectIsOff) {
  anim->AddEndEvent("Disable", Note("end"));
  anim->Play("Disable");
  Frames(10);
  object->SetActive(false);
  // Switching the object off takes effect at once, without a frame in between: there is no current
  // state and Play returns false.
  EXPECT_EQ(anim->currentStateName(), "");
  EXPECT_FALSE(anim->Play("Disable"));
  RunFor(2);
  EXPECT_TRUE(seen.empty());

  // Switched on again, it starts over from the default state.
  object->SetActive(true);
  EXPECT_TRUE(anim->IsInState("Idle"));
  // Disable had 20 frames left when it was cut off. Two seconds without its end event show that it
  // was not resumed.
  RunFor(2);
  EXPECT_TRUE(seen.empty());

  // The component's own switch counts as well.
  anim->Play("Disable");
  anim->SetEnabled(false);
  RunFor(2);
  EXPECT_TRUE(seen.empty());
}

TEST_F(AnimatorTest, KeptStateResumesWhereItStopped) {
  anim->keepStateOnDisable = true;
  anim->AddEndEvent("Disable", Note("end"));
  anim->Play("Disable");
  Frames(10);
  object->SetActive(false);
  RunFor(1);
  object->SetActive(true);
  const long long back = Time::frameCount();
  RunFor(1);
  // Ten of the 30 frames had passed before the switch-off and the second spent off adds nothing,
  // so 20 remain.
  EXPECT_EQ(seen, (Seen{"end@" + std::to_string(back + 20)}));
}

TEST_F(AnimatorTest, SwitchingOffFromAnEventStopsTheRestOfThatFrame) {
  anim->AddEndEvent("Disable", [this] { object->SetActive(false); });  // what Hide does
  // End events run in the order they were added, so this one would come after the switch-off and
  // must be skipped.
  anim->AddEndEvent("Disable", Note("after"));
  anim->Play("Disable");
  RunFor(1);
  EXPECT_FALSE(object->activeSelf());
  EXPECT_TRUE(seen.empty());
}

TEST_F(AnimatorTest, ParametersResetWhenOffButSettingsWhileOffCount) {
  anim->AddTransition("Idle", "Disable").If("Disable");
  anim->SetBool("Disable", true);
  object->SetActive(false);
  // Switching off clears the value set just before, which is why the setting made while off is
  // tested separately.
  EXPECT_FALSE(anim->GetBool("Disable"));
  anim->SetBool("Disable", true);  // set while off: holds when it comes back on
  object->SetActive(true);
  EXPECT_TRUE(anim->GetBool("Disable"));
  Frames(1);
  EXPECT_TRUE(anim->IsInState("Disable"));
}

TEST_F(AnimatorTest, CallbackMayPlayAnotherStateOrDestroyTheObject) {
  // Playing another state from a callback ends the run through the callbacks of the old state, so
  // the next one must not fire.
  anim->AddEndEvent("Enable", [this] { anim->Play("Disable"); });
  anim->AddEndEvent("Enable", Note("not after a switch"));
  // The object goes away while its animator is still running this callback, so the animator must
  // not touch its own members or remaining events afterwards.
  anim->AddEndEvent("Disable", [this] { engine.DestroyImmediate(object); });
  anim->AddEndEvent("Disable", Note("not after destruction"));
  anim->Play("Enable");
  // Enable ends on the thirtieth frame and its callback starts Disable, which then ends within the
  // second that follows.
  Frames(30);
  EXPECT_TRUE(anim->IsInState("Disable"));
  RunFor(1);
  EXPECT_EQ(engine.FindObject("window"), nullptr);
  EXPECT_TRUE(seen.empty());
}

TEST_F(AnimatorTest, StateHooksReportNormalisedTime) {
  std::vector<float> values;
  anim->OnStateUpdate("Enable", [&](float t) { values.push_back(t); });
  anim->Play("Enable");
  Frames(15);
  ASSERT_EQ(values.size(), 16u);  // on entering, then every frame
  EXPECT_FLOAT_EQ(values.front(), 0.0f);
  // Fifteen frames of the 30-frame clip give 0.5, and the call on entering makes the sixteenth
  // value.
  EXPECT_NEAR(values.back(), 0.5f, 1e-4f);
  RunFor(1);
  EXPECT_FLOAT_EQ(values.back(), 1.0f);  // clamped once it has ended
}

TEST_F(AnimatorTest, ScaledTimeStopsWithTheTimeScaleUnlessUnscaled) {
  anim->AddEndEvent("Disable", Note("end"));
  engine.SetTimeScale(0);
  anim->Play("Disable");
  RunFor(1);
  EXPECT_TRUE(seen.empty());
  // Changed while the state is playing, without another Play: the clip carries on from where
  // scaled time had held it.
  anim->updateMode = Animator::UpdateMode::UnscaledTime;
  RunFor(1);
  EXPECT_EQ(seen.size(), 1u);
}

TEST_F(AnimatorTest, ClipLengthsAndBadNamesAreReported) {
  EXPECT_FLOAT_EQ(anim->GetClipLength("Enable"), 0.5f);
  anim->AddState(AnimationClip{"BtnEnable", 0.35f});
  EXPECT_FLOAT_EQ(anim->GetClipLength("BtnEnable"), 0.35f);
  EXPECT_EQ(anim->GetClipLength("Missing"), 0.0f);
  EXPECT_FALSE(anim->Play("Missing"));
  anim->SetBool("Hide", true);  // a trigger, not a bool
  anim->SetTrigger("Nothing");
  EXPECT_FALSE(anim->GetBool("Nothing"));
  EXPECT_TRUE(anim->IsInState("Idle"));
  // One warning each for the missing clip length, the missing state, the bool set on a trigger,
  // the unknown trigger and the unknown bool.
  EXPECT_EQ(log->Count(LogLevel::Warning), 5u);
}

TEST_F(AnimatorTest, FirstStateAddedToARunningAnimatorIsEntered) {
  auto* a = GameObject::Create("fresh")->AddComponent<Animator>();
  EXPECT_EQ(a->currentStateName(), "");
  a->AddState("Idle", 1);
  a->AddState("Init", 1);
  EXPECT_TRUE(a->IsInState("Idle"));
  a->SetDefaultState("Init");
  // No frame has run since the animator was created, so both the first state and the new default
  // are entered inside the calls themselves.
  EXPECT_TRUE(a->IsInState("Init"));
}

}  // namespace
