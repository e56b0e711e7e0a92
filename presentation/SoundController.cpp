/*
 * Plays sounds and music on two sources, with a stored preference gating each. ChangeTheme builds
 * one sequence: fade out, swap the clip, optionally wait, then fade back; PlayMusic and
 * PlayMusicWithoutDelay differ only in the wait. A play request refused by its preference is
 * dropped, not kept for later.
 */
#include "presentation/SoundController.h"

#include "platform/anim/Tween.h"
#include "platform/audio/AudioSource.h"
#include "platform/services/Services.h"

// A preference that was never stored reads as 1, so sound and music start switched on.
bool SoundController::SoundOn() const { return Services::Prefs().GetInt(soundKey, 1) != 0; }
bool SoundController::MusicOn() const { return Services::Prefs().GetInt(musicKey, 1) != 0; }

void SoundController::Start() {
  if (musicSource) musicSource->loop = true;
  PlayMusicHard(sceneTheme);
}

void SoundController::PlaySound(const std::string& clip) {
  if (!SoundOn() || !soundSource) return;
  soundSource->clip = clip;
  soundSource->Play();
}

void SoundController::PlayMusicHard(const std::string& clip) {
  if (!MusicOn() || !musicSource) return;
  musicSource->clip = clip;
  musicSource->Play();
}

void SoundController::PlayMusic(const std::string& clip, float delay) { ChangeTheme(clip, delay, true); }

void SoundController::PlayMusicWithoutDelay(const std::string& clip) { ChangeTheme(clip, 0, false); }

void SoundController::ChangeTheme(const std::string& clip, float delay, bool pause) {
  if (!MusicOn() || !musicSource) return;
  // Each change fades back to the volume of its own start; changes already fading are not cancelled.
  const float target = musicSource->volume();
  AudioSource* source = musicSource;
  auto sequence = Sequence::Create();
  sequence->Append(Tween::FadeVolume(source, 0, fadeDownDuration));
  // Runs after the fade, when the caller's string may be gone, so clip is captured by copy. An
  // empty clip leaves the old music to fade back in.
  sequence->AppendCallback([source, clip] {
    if (clip.empty()) return;
    source->clip = clip;
    source->Play();
  });
  // Placed after the swap, so a new clip is already running during this wait.
  if (pause) sequence->AppendInterval(delay);
  sequence->Append(Tween::FadeVolume(source, target, fadeUpDuration));
}

void SoundController::FadeMusic(bool isFade) {
  if (!musicSource) return;
  if (isFade) {
    Services::Prefs().SetInt(musicKey, 1);
    Tween::FadeVolume(musicSource, 1, fadeDownDuration);
    musicSource->clip = sceneTheme;
    musicSource->Play();
  } else {
    Tween::FadeVolume(musicSource, 0, fadeDownDuration);
  }
}

void PlaySoundSwapTherme::Swap() {
  if (!soundController) return;
  soundController->PlaySound(sound);
  soundController->PlayMusic(newTheme, delay);
}
