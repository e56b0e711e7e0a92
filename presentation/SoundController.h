// The scene's music and sounds: a looping theme on the music source, one sound at a time on the sound
// source, and theme changes with a fade out, a pause and a fade in. The settings window's two switches
// live in the preferences "sound" and "music" and are read at every call.
#pragma once

#include <string>

#include "platform/audio/AudioSource.h"
#include "platform/engine/GameObject.h"

class SoundController : public Component {
 public:
  COMPONENT_CLONE(SoundController)

  AudioSource* musicSource = nullptr;
  AudioSource* soundSource = nullptr;
  std::string sceneTheme;
  float fadeDownDuration = 0.5f;  // seconds, 0 to 2
  float fadeUpDuration = 0.5f;
  float fadeDelay = 0.3f;
  std::string soundKey = "sound";
  std::string musicKey = "music";

  void PlaySound(const std::string& clip);
  void PlayMusicHard(const std::string& clip);
  void PlayMusic(const std::string& clip, float delay);
  void PlayMusic(const std::string& clip) { PlayMusic(clip, fadeDelay); }
  void PlayMusicWithoutDelay(const std::string& clip);
  void BackToMainTheme() { PlayMusic(sceneTheme, fadeDelay); }
  void FadeMusic(bool isFade);

  bool SoundOn() const;
  bool MusicOn() const;

  void RemapReferences(const ObjectRemap& remap) override {
    remap.Map(musicSource);
    remap.Map(soundSource);
  }

 protected:
  void Start() override;

 private:
  void ChangeTheme(const std::string& clip, float delay, bool pause);
};

// Plays a sound and moves the music to another theme in one call (bound to controls in the scene).
class PlaySoundSwapTherme : public Component {
 public:
  COMPONENT_CLONE(PlaySoundSwapTherme)

  SoundController* soundController = nullptr;
  std::string sound;
  std::string newTheme;
  float delay = 2;

  void Swap();

  void RemapReferences(const ObjectRemap& remap) override { remap.Map(soundController); }
};
