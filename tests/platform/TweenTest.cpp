/*
 * Drives tweens and sequences frame by frame through the engine fixture and checks the values they
 * write, the frames on which callbacks run and how they end. Callbacks leave "name@frame" notes in
 * a shared list, so one comparison covers both order and timing. A frame lasts 1/60 s here, which
 * is why a one-second tween ends on its 60th frame. The later tests disturb running tweens by
 * destroying targets, killing, stopping time, loading scenes and throwing from a callback.
 */
#include "platform/anim/Tween.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/engine/Engine.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "tests/support/EngineFixture.h"

namespace {

class TweenTest : public EngineFixture {
 protected:
  // Declared before the image, because members are initialised in order and the image is added to
  // this object. Destroying the object therefore takes the image with it.
  GameObject* object = GameObject::Create("curtain");
  Image* image = object->AddComponent<Image>();
  std::vector<std::string> seen;

  // The frame number is read when the note runs, not when it is made. The name is copied into the
  // callback, so temporaries such as name + " done" are fine.
  std::function<void()> Note(std::string name) {
    return [this, name] { seen.push_back(name + "@" + std::to_string(Time::frameCount())); };
  }
};

using Seen = std::vector<std::string>;

TEST_F(TweenTest, EachKindOfTargetMovesLinearlyToItsValue) {
  auto* group = object->AddComponent<CanvasGroup>();
  auto* source = object->AddComponent<AudioSource>();
  float value = 10;
  struct Case {
    const char* what;
    std::function<std::shared_ptr<Tween>()> make;
    std::function<float()> read;
    float from, to;
  };
  // The lambdas are called later, in the loop, so they capture the locals above by reference.
  // Alpha and volume start from 1, the state of fresh components, while the plain float starts
  // from 10.
  const std::vector<Case> cases = {
      {"image alpha", [&] { return Tween::Fade(image, 0, 1); }, [&] { return image->color.a; }, 1, 0},
      {"group alpha", [&] { return Tween::Fade(group, 0.5f, 1); }, [&] { return group->alpha; }, 1, 0.5f},
      {"volume", [&] { return Tween::FadeVolume(source, 0, 1); }, [&] { return source->volume(); }, 1, 0},
      {"any float", [&] { return Tween::To([&] { return value; }, [&](float v) { value = v; }, 20, 1); },
       [&] { return value; }, 10, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int completed = 0;
    auto tween = c.make();
    tween->OnComplete([&] { ++completed; });
    EXPECT_FLOAT_EQ(c.read(), c.from);  // nothing moves before the next frame
    // A quarter of a second: the plain float stands at 10 + (20 - 10) * 0.25 = 12.5.
    Frames(15);
    EXPECT_NEAR(c.read(), c.from + (c.to - c.from) * 0.25f, 1e-4f);
    Frames(15);
    EXPECT_NEAR(c.read(), c.from + (c.to - c.from) * 0.5f, 1e-4f);
    // Now 59 of 60 frames have passed; completion has to wait for the last one.
    Frames(29);
    EXPECT_EQ(completed, 0);
    Frames(1);
    EXPECT_FLOAT_EQ(c.read(), c.to);
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(tween->IsActive());
    // A further second proves that a finished tween does not complete again.
    RunFor(1);
    EXPECT_EQ(completed, 1);
  }
  EXPECT_EQ(image->color.r, 1.0f);  // the fade left the other channels alone
  EXPECT_EQ(Tween::ActiveCount(), 0);
}

TEST_F(TweenTest, EaseShapesTheCurve) {
  struct Case {
    Ease ease;
    float atHalf;
  };
  for (const Case c :
       {Case{Ease::Linear, 0.5f}, Case{Ease::InQuad, 0.25f}, Case{Ease::OutQuad, 0.75f}, Case{Ease::InOutQuad, 0.5f}}) {
    EXPECT_FLOAT_EQ(Evaluate(c.ease, 0.5f), c.atHalf);
    EXPECT_FLOAT_EQ(Evaluate(c.ease, 0), 0);
    EXPECT_FLOAT_EQ(Evaluate(c.ease, 1), 1);
  }
  Tween::Fade(image, 0, 1)->SetEase(Ease::OutQuad);
  Frames(30);
  // OutQuad has covered 0.75 of the way at half time, so alpha going from 1 to 0 stands at 0.25.
  EXPECT_NEAR(image->color.a, 0.25f, 1e-4f);
}

TEST_F(TweenTest, StartValueIsTakenWhenTheDelayEnds) {
  // The delay takes 30 frames. Alpha is changed at frame 15, and at frame 45 the fade is 15 of its
  // 30 frames in: halfway from 0.4 to 0 is 0.2. Had the start been read at creation, the result
  // would be 0.5.
  Tween::Fade(image, 0, 0.5f)->SetDelay(0.5f);
  Frames(15);
  EXPECT_FLOAT_EQ(image->color.a, 1.0f);
  image->SetAlpha(0.4f);
  Frames(30);  // the delay ends; half of the fade from 0.4
  EXPECT_NEAR(image->color.a, 0.2f, 1e-4f);
}

TEST_F(TweenTest, MadeDuringAFrameStartsOnTheNext) {
  class Starter : public Component {
   public:
    Image* target = nullptr;

   protected:
    void Update() override {
      if (Time::frameCount() == 3) Tween::Fade(target, 0, 1);
    }
  };
  GameObject::Create("starter")->AddComponent<Starter>()->target = image;
  Tween::DelayedCall(100, [] {});  // the runner now updates after the starter, in the same frame
  Frames(3);
  // The fade is made in frame 3 and must not move in it, although the runner still updates in that
  // frame. Frame 4 brings the first step of 1/60.
  EXPECT_FLOAT_EQ(image->color.a, 1.0f);
  Frames(1);
  EXPECT_NEAR(image->color.a, 1 - 1.0f / 60, 1e-4f);
}

TEST_F(TweenTest, SequenceRunsItsItemsInTimelineOrder) {
  // The same timeline is played in small frames and in a single five-second step; order must hold
  // in both, and only the frame numbers differ.
  for (const bool oneBigFrame : {false, true}) {
    SCOPED_TRACE(oneBigFrame);
    seen.clear();
    image->SetAlpha(1);
    auto sequence = Sequence::Create();
    // Timeline: a at 0, b at 0.5 after the interval, the fade from 0.5 to 1, then the alpha note
    // and d at 1. InsertCallback puts c at 0.25 without moving the end, so c runs before b
    // although it is added after it.
    sequence->AppendCallback(Note("a"))
        .AppendInterval(0.5f)
        .AppendCallback(Note("b"))
        .InsertCallback(0.25f, Note("c"))
        .Append(Tween::Fade(image, 0, 0.5f))
        .AppendCallback([this] { seen.push_back("alpha " + std::to_string(image->color.a)); })
        .AppendCallback(Note("d"));
    sequence->OnComplete(Note("done"));
    EXPECT_FLOAT_EQ(sequence->Duration(), 1.0f);
    EXPECT_EQ(Tween::ActiveCount(), 1);  // the fade runs inside the sequence, not by itself

    // The second round begins at a later frame count, so expected frames are counted from here.
    const long long start = Time::frameCount();
    auto at = [&](const char* name, int frame) { return name + std::string("@") + std::to_string(start + frame); };
    if (oneBigFrame) {
      // The step overshoots the whole timeline, yet the alpha note must read 0: the fade is
      // brought to its end before the callbacks behind it run.
      engine.Step(5.0);
      EXPECT_EQ(seen, (Seen{at("a", 1), at("c", 1), at("b", 1), "alpha 0.000000", at("d", 1), at("done", 1)}));
    } else {
      RunFor(2);
      EXPECT_EQ(seen, (Seen{at("a", 1), at("c", 15), at("b", 30), "alpha 0.000000", at("d", 60), at("done", 60)}));
    }
  }
}

TEST_F(TweenTest, FadeAfterACallbackStartsFromWhatTheCallbackSet) {
  // The cross-fade of a background: the overlay comes in, the background takes the picture, and the
  // overlay is cleared again.
  image->SetAlpha(0);
  auto* background = GameObject::Create("bg")->AddComponent<Image>();
  auto sequence = Sequence::Create();
  sequence->Append(Tween::Fade(image, 1, 0.5f)).AppendCallback([&] {
    background->color = Color(0.2f, 0.2f, 0.2f);
    image->color = Color::white().WithAlpha(0);
  });
  // The callback clears the overlay at half a second. The remaining half second shows that the
  // finished fade does not write its end value of 1 again.
  RunFor(1);
  EXPECT_FLOAT_EQ(image->color.a, 0.0f);
  EXPECT_FLOAT_EQ(background->color.r, 0.2f);
}

TEST_F(TweenTest, TwoSequencesOnOneTargetRunSideBySide) {
  // Two theme changes, the second starting while the first still fades: each remembers the volume
  // of its own start as the level to come back to, and neither cancels the other.
  auto* music = GameObject::Create("music")->AddComponent<AudioSource>();
  auto themeChange = [&](const std::string& name) {
    // Read at the moment of the call: 1 for the first change, but 0.5 for the second, which starts
    // halfway through the first fade-out.
    const float target = music->volume();
    auto sequence = Sequence::Create();
    sequence->Append(Tween::FadeVolume(music, 0, 1))
        .AppendCallback(Note(name))
        .AppendInterval(1)
        .Append(Tween::FadeVolume(music, target, 1));
    sequence->OnComplete(Note(name + " done"));
    return sequence;
  };
  auto first = themeChange("first");
  RunFor(0.5);
  EXPECT_NEAR(music->volume(), 0.5f, 1e-4f);
  auto second = themeChange("second");
  Frames(1);
  EXPECT_EQ(Tween::ActiveCount(), 2);
  RunFor(5);
  // Each sequence takes three seconds: 60 frames out, 60 of pause, 60 back. The second starts at
  // frame 30, so its marks fall 30 frames later, at 90 and 210.
  EXPECT_EQ(seen, (Seen{"first@60", "second@90", "first done@180", "second done@210"}));
  EXPECT_NEAR(music->volume(), 0.5f, 1e-4f);  // the later change ends last, at its remembered level
  EXPECT_TRUE(first->IsComplete());
  EXPECT_TRUE(second->IsComplete());
}

TEST_F(TweenTest, NewFadeOnATargetDoesNotCancelTheRunningOne) {
  Tween::Fade(image, 0, 1)->OnComplete(Note("out"));
  RunFor(0.5);
  Tween::Fade(image, 1, 1)->OnComplete(Note("in"));
  RunFor(2);
  // Both fades write the same alpha from frame 31 to 60. The second runs on alone until frame 90,
  // so its end value of 1 stays.
  EXPECT_EQ(seen, (Seen{"out@60", "in@90"}));
  EXPECT_FLOAT_EQ(image->color.a, 1.0f);
}

TEST_F(TweenTest, DestroyedTargetEndsTheTweenQuietly) {
  auto fade = Tween::Fade(image, 0, 1);
  fade->OnComplete(Note("fade"));
  auto sequence = Sequence::Create();
  sequence->Append(Tween::Fade(image, 0.5f, 0.5f)).AppendCallback(Note("touches a dead image"));
  sequence->OnComplete(Note("sequence"));
  auto delayed = Tween::DelayedCall(1, Note("linked"));
  // A delayed call has no target of its own; the link ties its life to the image.
  delayed->SetLink(image);
  RunFor(0.25);

  Object::Destroy(object);
  RunFor(2);
  EXPECT_TRUE(seen.empty());
  // The sequence is converted to a Tween pointer so that the braced list has one element type.
  for (const auto& tween : {fade, std::shared_ptr<Tween>(sequence), delayed}) {
    EXPECT_FALSE(tween->IsActive());
    // Ended is not the same as complete: tweens that lose their target become inactive without
    // reporting completion.
    EXPECT_FALSE(tween->IsComplete());
  }
  EXPECT_EQ(Tween::ActiveCount(), 0);
  EXPECT_EQ(log->Count(LogLevel::Error), 0u);
}

TEST_F(TweenTest, TargetDestroyedByAnEarlierCallbackStopsTheSequence) {
  auto sequence = Sequence::Create();
  // Destroyed at once rather than at the end of the frame, so the fade, reached within the same
  // step, already finds its target gone.
  sequence->AppendCallback([this] { engine.DestroyImmediate(object); })
      .Append(Tween::Fade(image, 0, 0.5f))
      .AppendCallback(Note("after"));
  engine.Step(2.0);
  EXPECT_TRUE(seen.empty());
  EXPECT_FALSE(sequence->IsActive());
}

TEST_F(TweenTest, KillTweensOfStopsOnlyThatTargetsTweens) {
  auto* other = GameObject::Create("other")->AddComponent<Image>();
  auto fade = Tween::Fade(image, 0, 1);
  fade->OnComplete(Note("killed"));
  auto sequence = Sequence::Create();
  sequence->Append(Tween::Fade(image, 0.5f, 1)).AppendCallback(Note("killed too"));
  Tween::Fade(other, 0, 1)->OnComplete(Note("other"));
  RunFor(0.5);

  // Counts the lone fade and the sequence, which is matched through the fade inside it and stops
  // as a whole. The tween on the other image runs on to frame 60.
  EXPECT_EQ(Tween::KillTweensOf(object), 2);  // by its object, as well as by the image itself
  const float alpha = image->color.a;
  RunFor(1);
  EXPECT_EQ(image->color.a, alpha);
  EXPECT_EQ(seen, (Seen{"other@60"}));
}

TEST_F(TweenTest, KillWithCompleteJumpsToTheEnd) {
  auto sequence = Sequence::Create();
  sequence->Append(Tween::Fade(image, 0, 1)).AppendCallback(Note("end"));
  sequence->OnComplete(Note("done"));
  Frames(6);
  // The sequence counts as one tween. Completing it runs the remaining callbacks inside this call,
  // so both notes carry frame 6.
  EXPECT_EQ(Tween::KillTweensOf(image, true), 1);
  EXPECT_FLOAT_EQ(image->color.a, 0.0f);
  EXPECT_EQ(seen, (Seen{"end@6", "done@6"}));
  EXPECT_TRUE(sequence->IsComplete());
}

TEST_F(TweenTest, UnscaledTweensRunWhileTimeStands) {
  // With a time scale of 0 scaled time does not advance, so the first fade stays at 1 while the
  // unscaled one finishes.
  engine.SetTimeScale(0);
  auto* group = object->AddComponent<CanvasGroup>();
  Tween::Fade(image, 0, 1);
  Tween::Fade(group, 0, 1)->SetUnscaledTime();
  RunFor(1);
  EXPECT_FLOAT_EQ(image->color.a, 1.0f);
  EXPECT_FLOAT_EQ(group->alpha, 0.0f);
}

TEST_F(TweenTest, RunnerIsKeptAcrossSceneLoads) {
  // The curtain lives across loads; a scene's own picture does not.
  GameObject::DontDestroyOnLoad(object);
  Image* scenePicture = nullptr;
  engine.RegisterScene(1, "Menu", [&] { scenePicture = GameObject::Create("picture")->AddComponent<Image>(); });
  engine.RegisterScene(2, "Game", [] { GameObject::Create("board"); });
  SceneManager::LoadScene(1);
  // The scene's builder has run by the end of this frame, and only then is scenePicture set for
  // the fades below.
  Frames(1);
  auto curtain = Tween::Fade(image, 0, 1);
  auto picture = Tween::Fade(scenePicture, 0, 1);
  picture->OnComplete(Note("picture"));
  RunFor(0.25);
  // Comes a quarter of the way into both fades. The curtain can only finish if the runner survives
  // the load, while the picture goes with its scene and its tween ends without a note.
  SceneManager::LoadScene(2);
  RunFor(2);
  EXPECT_TRUE(curtain->IsComplete());
  EXPECT_FLOAT_EQ(image->color.a, 0.0f);
  EXPECT_FALSE(picture->IsActive());
  EXPECT_TRUE(seen.empty());
}

TEST_F(TweenTest, FailingCallbackIsLoggedAndOthersRunOn) {
  // Both calls fall due on the same frame, the throwing one made first, so its exception must not
  // keep the other from running.
  Tween::DelayedCall(0.1f, [] { throw std::runtime_error("broken binding"); });
  Tween::DelayedCall(0.1f, Note("fine"));
  RunFor(1);
  EXPECT_EQ(seen.size(), 1u);
  EXPECT_TRUE(log->Contains(LogLevel::Error, "broken binding"));
}

}  // namespace
