/*
 * Turns output callbacks into Call entries that copy the object name, clip and volume at that
 * moment, so they stay readable after the source has changed or gone.
 */
#include "platform/audio/RecordingAudioOutput.h"

namespace {

// A volume of 0.5 with a scale of 0.5 records 0.25.
float Heard(const AudioSource& source, float scale) { return source.mute ? 0.0f : source.volume() * scale; }

std::string ObjectName(const AudioSource& source) { return source.gameObject() ? source.gameObject()->name : ""; }

}  // namespace

RecordingAudioOutput::RecordingAudioOutput() : previous_(AudioSource::Output()) { AudioSource::SetOutput(this); }

RecordingAudioOutput::~RecordingAudioOutput() {
  // An output installed later and still in place is left alone, so nested recorders must be
  // destroyed in reverse order to restore the first one.
  if (AudioSource::Output() == this) AudioSource::SetOutput(previous_);
}

std::vector<std::string> RecordingAudioOutput::ClipsStarted() const {
  std::vector<std::string> clips;
  for (const Call& call : calls_) {
    if (call.kind != Kind::Stop) clips.push_back(call.clip);
  }
  return clips;
}

void RecordingAudioOutput::OnPlay(AudioSource& source) {
  calls_.push_back({Kind::Play, ObjectName(source), source.clip, Heard(source, 1)});
}

void RecordingAudioOutput::OnStop(AudioSource& source) {
  calls_.push_back({Kind::Stop, ObjectName(source), source.clip, Heard(source, 1)});
}

void RecordingAudioOutput::OnPlayOneShot(AudioSource& source, const std::string& clip, float volumeScale) {
  calls_.push_back({Kind::OneShot, ObjectName(source), clip, Heard(source, volumeScale)});
}

float RecordingAudioOutput::ClipLength(const std::string& clip) const {
  auto it = lengths_.find(clip);
  // A clip without a set length reports 0, so its source does not stop by itself.
  return it == lengths_.end() ? 0.0f : it->second;
}
