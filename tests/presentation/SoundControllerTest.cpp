// Music and sounds obey the two switches, and theme changes fade out, pause and fade back in.
#include <gtest/gtest.h>

#include "platform/audio/AudioSource.h"
#include "platform/audio/RecordingAudioOutput.h"
#include "platform/services/MemoryPrefs.h"
#include "platform/services/Services.h"
#include "presentation/SoundController.h"
#include "tests/support/EngineFixture.h"

namespace {

// Music and sounds have a source each, so a test can see a sound start while the theme's clip
// stays as it was.
class SoundControllerTest : public EngineFixture {
 protected:
  ScopedServices services;
  RecordingAudioOutput output;
  SoundController* controller = nullptr;
  AudioSource* music = nullptr;
  AudioSource* sound = nullptr;

  // Called by the tests instead of SetUp, because the music switch has to be in the prefs before
  // the frame at the end starts the controller.
  void Build() {
    GameObject* root = GameObject::Create("Sound");
    music = GameObject::Create("Music", root)->AddComponent<AudioSource>();
    sound = GameObject::Create("Sounds", root)->AddComponent<AudioSource>();
    controller = root->AddComponent<SoundController>();
    controller->musicSource = music;
    controller->soundSource = sound;
    controller->sceneTheme = "menu_theme";
    controller->fadeDownDuration = 0.5f;
    controller->fadeUpDuration = 0.5f;
    Frames(1);
  }
};

TEST_F(SoundControllerTest, SwitchesAreReadAtEachCallAndMissingMeansOn) {
  Build();
  EXPECT_TRUE(music->isPlaying());
  EXPECT_TRUE(music->loop);
  controller->PlaySound("click");
  EXPECT_EQ(sound->clip, "click");
  EXPECT_TRUE(sound->isPlaying());

  services.prefs().SetInt("sound", 0);
  // Stopped first, or the earlier click could still be playing and hide whether the switch was
  // obeyed. The clip staying "click" shows that the source was not touched at all.
  sound->Stop();
  controller->PlaySound("clack");
  EXPECT_FALSE(sound->isPlaying());
  EXPECT_EQ(sound->clip, "click");
}

TEST_F(SoundControllerTest, MusicOffStartsSilentUntilFadeMusicTurnsItOn) {
  services.prefs().SetInt("music", 0);
  Build();
  EXPECT_FALSE(music->isPlaying());
  controller->PlayMusic("other");
  RunFor(3);
  EXPECT_FALSE(music->isPlaying());

  controller->FadeMusic(true);
  EXPECT_EQ(services.prefs().GetInt("music"), 1);
  EXPECT_TRUE(music->isPlaying());
  // The scene's theme, not "other": a theme asked for while music is off is not kept for later.
  EXPECT_EQ(music->clip, "menu_theme");
}

TEST_F(SoundControllerTest, SwapPlaysTheSoundAtOnceAndBringsTheNewThemeAfterFadePauseAndFadeIn) {
  Build();
  GameObject* swapper = GameObject::Create("Swap");
  auto* swap = swapper->AddComponent<PlaySoundSwapTherme>();
  swap->soundController = controller;
  swap->sound = "door";
  swap->newTheme = "cell_theme";
  swap->Swap();
  EXPECT_EQ(sound->clip, "door");
  // Halfway through the 0.5 s fade, hence a volume near one half; the tolerance allows for whole
  // frames.
  RunFor(0.25);
  EXPECT_NEAR(music->volume(), 0.5f, 0.1f);
  EXPECT_EQ(music->clip, "menu_theme");
  RunFor(0.4);  // faded out: the new theme starts, silent for the 2 s pause
  EXPECT_EQ(music->clip, "cell_theme");
  EXPECT_FLOAT_EQ(music->volume(), 0.0f);
  // 2.45 s after the swap, just before the fade of 0.5 s and the pause of 2 s are over. The next
  // 0.6 s reach 3.05 s, past the end of the fade in at 3 s.
  RunFor(1.8);
  EXPECT_FLOAT_EQ(music->volume(), 0.0f);
  RunFor(0.6);
  EXPECT_FLOAT_EQ(music->volume(), 1.0f);
}

TEST_F(SoundControllerTest, AThemeChangeWithoutAClipFadesBackOnTheCurrentOne) {
  Build();
  controller->PlayMusicWithoutDelay("");
  // Just past the fade down. The next 0.6 s end at 1.15 s, which leaves room for the fade up but
  // not for a 2 s pause.
  RunFor(0.55);
  EXPECT_EQ(music->clip, "menu_theme");
  RunFor(0.6);
  EXPECT_FLOAT_EQ(music->volume(), 1.0f);
}

}  // namespace
