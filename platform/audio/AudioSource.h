// A sound player on an object: a clip by name, volume, looping and muting. It makes no sound
// itself: the audio output that the desktop front-end installs plays what the sources ask for.
// A clip that does not loop stops by itself once its length (when the output knows it) has passed.
#pragma once

#include <string>

#include "platform/engine/GameObject.h"

class AudioSource;

// The seam to whatever makes sound. A source is reported stopped before it is switched off or
// destroyed, so the output may hold on to a source between OnPlay and OnStop, and read its volume,
// mute and loop there each frame.
class IAudioOutput {
 public:
  virtual ~IAudioOutput() = default;
  // The source's clip starts from the beginning; what the source played before is cut off.
  virtual void OnPlay(AudioSource& source) = 0;
  // Everything the source plays falls silent, its one-shots included.
  virtual void OnStop(AudioSource& source) = 0;
  // A clip over whatever the source plays, at the source's volume times `volumeScale`.
  virtual void OnPlayOneShot(AudioSource& source, const std::string& clip, float volumeScale) = 0;
  // Seconds; 0 when unknown.
  virtual float ClipLength(const std::string& clip) const { return 0; }
};

class AudioSource : public Component {
 public:
  AudioSource() = default;
  // A copy has the settings, not the playing.
  AudioSource(const AudioSource& other);

  COMPONENT_CLONE(AudioSource)

  // The clip's name as the resources know it; empty for none.
  std::string clip;
  bool loop = false;
  bool mute = false;

  float volume() const { return volume_; }
  void SetVolume(float volume);  // clamped to 0..1

  bool isPlaying() const { return playing_; }
  // Starts the clip from the beginning; one already playing is cut off. Nothing happens without a
  // clip, and (with a warning) while the source is not active and enabled.
  void Play();
  void Stop();
  // Plays a clip over whatever plays, without changing `clip`.
  void PlayOneShot(const std::string& clipName, float volumeScale = 1);

  // Seconds into the clip, in real time.
  float time() const { return time_; }
  // How many times Play has started this source.
  int playCount() const { return playCount_; }

  // The output that plays the sources; nullptr (the default) for none. Not owned.
  static void SetOutput(IAudioOutput* output);
  static IAudioOutput* Output();

 protected:
  void Update() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void Silence();

  float volume_ = 1;
  bool playing_ = false;
  bool heard_ = false;  // the output may still hold on to this source
  float time_ = 0;
  float length_ = 0;  // of the playing clip, 0 when unknown
  int playCount_ = 0;
};
