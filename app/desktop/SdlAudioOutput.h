// Sound for the desktop: plays what the audio sources ask for through SDL2_mixer, one mixer channel
// per voice, following each source's volume and mute every frame. Clips are files under the content
// folder named by their resource path (".ogg", ".wav" or ".mp3"). Without an audio device it stays
// silent and the game runs on.
#pragma once

#include <SDL_mixer.h>

#include <map>
#include <string>
#include <vector>

#include "platform/audio/AudioSource.h"

class SdlAudioOutput final : public IAudioOutput {
 public:
  // Clips are looked up under `contentRoot`; left empty, under the content folder the settings name
  // when the first clip is asked for (the settings are installed after the window opens).
  explicit SdlAudioOutput(std::string contentRoot = {});
  ~SdlAudioOutput() override;
  SdlAudioOutput(const SdlAudioOutput&) = delete;
  SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;

  // Whether a device was opened.
  bool audible() const { return open_; }

  void OnPlay(AudioSource& source) override;
  void OnStop(AudioSource& source) override;
  void OnPlayOneShot(AudioSource& source, const std::string& clip, float volumeScale) override;
  float ClipLength(const std::string& clip) const override;

  // Follows the sources' volume and mute, and lets go of the voices that have ended; once per frame.
  void Update();
  // The voices playing now for `source` (for tests).
  int VoicesOf(const AudioSource& source) const;

 private:
  struct Voice {
    AudioSource* source = nullptr;  // none: the channel is free
    float volumeScale = 1;
    bool main = false;  // the source's own clip, not a one-shot
  };

  // The decoded clip, loaded once; none when there is no such file (warned once).
  Mix_Chunk* Clip(const std::string& name) const;
  void Start(AudioSource& source, const std::string& clip, float volumeScale, bool main);
  void Halt(const AudioSource& source, bool mainOnly);
  void ApplyVolume(int channel);

  mutable std::string root_;
  bool open_ = false;
  bool ownsAudio_ = false;
  mutable std::map<std::string, Mix_Chunk*> clips_;
  std::vector<Voice> voices_;  // by channel
};
