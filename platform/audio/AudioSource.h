// A sound player on an object: a clip by name, volume, looping and muting. It makes no sound
// itself: the audio output that the desktop front-end installs plays what the sources ask for.
// A non-looping clip stops by itself once its length (when known) has passed.
#pragma once

#include <deque>
#include <string>

#include "platform/engine/GameObject.h"

class AudioSource;

class IAudioOutput {
 public:
  virtual ~IAudioOutput() = default;
  virtual void OnPlay(AudioSource& source) = 0;
  virtual void OnStop(AudioSource& source) = 0;
  virtual void OnPlayOneShot(AudioSource& source, const std::string& clip, float volumeScale) = 0;
};

class AudioSource : public Component {
 public:
  COMPONENT_CLONE(AudioSource)

  std::string clip;
  bool loop = false;
  bool mute = false;
  bool playOnAwake = false;

  float volume() const { return volume_; }
  void SetVolume(float volume);  // clamped to 0..1

  bool isPlaying() const { return playing_; }
  // Starts the clip from the beginning; one already playing is cut off.
  void Play();
  void Stop();
  // Plays a clip over whatever plays, without changing `clip`.
  void PlayOneShot(const std::string& clipName, float volumeScale = 1);

  // Seconds into the clip.
  float time() const { return time_; }
  // How many times Play has started this source; recent one-shot clips, newest last.
  int playCount() const { return playCount_; }
  const std::deque<std::string>& recentOneShots() const { return oneShots_; }

  // The output that plays the sources; nullptr for none. Not owned.
  static void SetOutput(IAudioOutput* output);
  // Clip lengths in seconds, as the resources know them; unknown clips play until stopped.
  static void SetClipLength(const std::string& clipName, float seconds);
  static float ClipLength(const std::string& clipName);  // 0 when unknown

 protected:
  void Awake() override;
  void Update() override;
  void OnDisable() override;

 private:
  float volume_ = 1;
  bool playing_ = false;
  float time_ = 0;
  int playCount_ = 0;
  std::deque<std::string> oneShots_;
};
