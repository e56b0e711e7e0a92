/*
 * Drives an AudioSource through simulated frames and compares what the source says of itself with
 * what it passes on to the sound output. The output is a recorder that keeps its calls in order,
 * so a test can check a whole sequence of starts and stops. The recorder is also told clip lengths
 * by name, and the time stepped by RunFor decides when such a clip has run out.
 */
#include "platform/audio/AudioSource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/audio/RecordingAudioOutput.h"
#include "platform/engine/Engine.h"
#include "tests/support/EngineFixture.h"

namespace {

using Kind = RecordingAudioOutput::Kind;

class AudioSourceTest : public EngineFixture {
 protected:
  // Constructing it makes it the current output, so it is declared ahead of the source that
  // reports to it.
  RecordingAudioOutput output;
  GameObject* object = GameObject::Create("music");
  AudioSource* source = object->AddComponent<AudioSource>();

  // One clip is shorter than the one-second runs below and one is longer; other names used here,
  // such as "click", have no length set.
  AudioSourceTest() {
    output.SetClipLength("door", 0.5f);
    output.SetClipLength("theme", 2);
  }

  std::vector<Kind> Kinds() const {
    std::vector<Kind> kinds;
    for (const auto& call : output.Calls()) kinds.push_back(call.kind);
    return kinds;
  }
};

TEST_F(AudioSourceTest, PlayStartsOverAndStopSilences) {
  source->clip = "theme";
  source->Play();
  RunFor(0.5);
  EXPECT_NEAR(source->time(), 0.5f, 1e-4f);
  source->Play();  // cut off and started again
  EXPECT_EQ(source->time(), 0.0f);
  EXPECT_TRUE(source->isPlaying());
  EXPECT_EQ(source->playCount(), 2);
  source->Stop();
  EXPECT_FALSE(source->isPlaying());
  // The restart sends no Stop of its own: two Play calls in a row mean the first was cut off.
  EXPECT_EQ(Kinds(), (std::vector<Kind>{Kind::Play, Kind::Play, Kind::Stop}));
  EXPECT_EQ(output.ClipsStarted(), (std::vector<std::string>{"theme", "theme"}));
}

TEST_F(AudioSourceTest, ClipEndsByItselfUnlessItLoopsOrItsLengthIsUnknown) {
  struct Case {
    const char* clip;
    bool loop;
    bool playingAfterASecond;
  };
  // The half-second "door" is over within the one-second run unless it loops. "unknown" has no
  // length to run out against, so it counts as playing until Stop.
  for (const Case c : {Case{"door", false, false}, Case{"door", true, true}, Case{"unknown", false, true}}) {
    SCOPED_TRACE(std::string(c.clip) + (c.loop ? " looping" : ""));
    source->clip = c.clip;
    source->loop = c.loop;
    source->Play();
    RunFor(1);
    EXPECT_EQ(source->isPlaying(), c.playingAfterASecond);
    if (c.loop) {
      // A looping clip's time wraps round: after one second it still lies inside the 0.5 s clip
      // instead of reading 1.
      EXPECT_LT(source->time(), 0.5f);
    }
    source->Stop();
  }
}

TEST_F(AudioSourceTest, SoundRunsInRealTime) {
  // A scale of 0 freezes scaled time, so the clip can end only if the source counts unscaled time.
  engine.SetTimeScale(0);
  source->clip = "door";
  source->Play();
  RunFor(1);
  EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioSourceTest, OneShotLeavesTheClipAndFollowsVolumeAndMute) {
  source->clip = "theme";
  source->SetVolume(0.5f);
  // The one-shot's own volume multiplies the source's: 0.5 * 0.5 gives the 0.25 expected below.
  source->PlayOneShot("click", 0.5f);
  // Muting does not drop the call. It still reaches the output, with volume 0.
  source->mute = true;
  source->PlayOneShot("click");
  EXPECT_EQ(source->clip, "theme");
  EXPECT_FALSE(source->isPlaying());
  ASSERT_EQ(output.Calls().size(), 2u);
  EXPECT_EQ(output.Calls()[0].kind, Kind::OneShot);
  EXPECT_EQ(output.Calls()[0].clip, "click");
  EXPECT_EQ(output.Calls()[0].object, "music");
  EXPECT_FLOAT_EQ(output.Calls()[0].volume, 0.25f);
  EXPECT_FLOAT_EQ(output.Calls()[1].volume, 0.0f);
}

TEST_F(AudioSourceTest, SwitchedOffOrDestroyedSourceIsReportedStopped) {
  // The output may hold on to a source only between its start and its stop.
  source->clip = "theme";
  source->Play();
  object->SetActive(false);
  EXPECT_FALSE(source->isPlaying());
  EXPECT_EQ(Kinds(), (std::vector<Kind>{Kind::Play, Kind::Stop}));

  // This source has only fired a one-shot and was never in the playing state, yet its destruction
  // must still send a Stop.
  auto* sounds = GameObject::Create("sounds")->AddComponent<AudioSource>();
  sounds->PlayOneShot("click");
  Object::Destroy(sounds->gameObject());
  Frames(1);
  EXPECT_EQ(Kinds(), (std::vector<Kind>{Kind::Play, Kind::Stop, Kind::OneShot, Kind::Stop}));
}

TEST_F(AudioSourceTest, NothingPlaysWithoutAClipOrWhileOff) {
  source->Play();
  EXPECT_FALSE(source->isPlaying());
  source->clip = "theme";
  source->SetEnabled(false);
  source->Play();
  source->PlayOneShot("click");
  EXPECT_FALSE(source->isPlaying());
  EXPECT_TRUE(output.Calls().empty());
  // Three calls were refused and none reached the output, but two warnings are expected, not
  // three.
  EXPECT_EQ(log->Count(LogLevel::Warning), 2u);
}

TEST_F(AudioSourceTest, VolumeIsClamped) {
  struct Case {
    float set, read;
  };
  // NaN compares false with both bounds, so a plain std::clamp would hand it back; here it has to
  // read as 0.
  for (const Case c : {Case{0.3f, 0.3f}, Case{-1, 0}, Case{2, 1}, Case{std::nanf(""), 0}}) {
    source->SetVolume(c.set);
    EXPECT_FLOAT_EQ(source->volume(), c.read) << c.set;
  }
}

TEST_F(AudioSourceTest, CopyTakesTheSettingsNotThePlaying) {
  source->clip = "theme";
  source->loop = true;
  source->SetVolume(0.4f);
  source->Play();
  // The original is still playing when it is copied, so the copy must begin silent with its own
  // count at 0.
  auto* copy = GameObject::Instantiate(*object)->GetComponent<AudioSource>();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->clip, "theme");
  EXPECT_TRUE(copy->loop);
  EXPECT_FLOAT_EQ(copy->volume(), 0.4f);
  EXPECT_FALSE(copy->isPlaying());
  EXPECT_EQ(copy->playCount(), 0);
}

TEST_F(AudioSourceTest, RecordingOutputPutsThePreviousOneBack) {
  {
    // While this inner recorder lives it takes the calls; leaving the block reinstates the
    // fixture's one, which has heard nothing.
    RecordingAudioOutput inner;
    EXPECT_EQ(AudioSource::Output(), &inner);
    source->clip = "theme";
    source->Play();
    EXPECT_EQ(inner.Calls().size(), 1u);
  }
  EXPECT_EQ(AudioSource::Output(), &output);
  EXPECT_TRUE(output.Calls().empty());
}

}  // namespace
