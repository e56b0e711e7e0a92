// The audio output's test double: it installs itself for its lifetime (putting the previous output
// back afterwards) and records every call in order, so tests read what would have been heard.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/audio/AudioSource.h"

class RecordingAudioOutput final : public IAudioOutput {
 public:
  enum class Kind { Play, Stop, OneShot };
  struct Call {
    Kind kind;
    std::string object;  // the source's object name
    std::string clip;    // the source's clip, or the one-shot's
    float volume;        // the source's volume, times the scale for a one-shot; 0 when muted
  };

  RecordingAudioOutput();
  ~RecordingAudioOutput() override;
  RecordingAudioOutput(const RecordingAudioOutput&) = delete;
  RecordingAudioOutput& operator=(const RecordingAudioOutput&) = delete;

  void SetClipLength(const std::string& clip, float seconds) { lengths_[clip] = seconds; }

  const std::vector<Call>& Calls() const { return calls_; }
  // The clips started (played and one-shot), in order.
  std::vector<std::string> ClipsStarted() const;
  void Clear() { calls_.clear(); }

  void OnPlay(AudioSource& source) override;
  void OnStop(AudioSource& source) override;
  void OnPlayOneShot(AudioSource& source, const std::string& clip, float volumeScale) override;
  float ClipLength(const std::string& clip) const override;

 private:
  IAudioOutput* previous_;
  std::map<std::string, float> lengths_;
  std::vector<Call> calls_;
};
