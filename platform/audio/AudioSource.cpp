/*
 * Keeps the playing state and clock of a sound source and passes what should be heard to one
 * output shared by all sources, which may be null. Play and PlayOneShot set heard_; Silence,
 * reached from Stop, disabling and destruction, clears it and sends a single OnStop. A clip that
 * runs out in Update ends without an OnStop, and heard_ stays set until the next Silence.
 */
#include "platform/audio/AudioSource.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/log/Log.h"

namespace {
IAudioOutput* gOutput = nullptr;
}

AudioSource::AudioSource(const AudioSource& other)
    : Component(other), clip(other.clip), loop(other.loop), mute(other.mute), volume_(other.volume_) {}

void AudioSource::SetOutput(IAudioOutput* output) { gOutput = output; }

IAudioOutput* AudioSource::Output() { return gOutput; }

// NaN is caught first because std::clamp would let it through.
void AudioSource::SetVolume(float volume) { volume_ = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f); }

void AudioSource::Play() {
  if (clip.empty()) return;
  if (!isActiveAndEnabled()) {
    Log::Warning(fmt::format("Can not play a disabled audio source (\"{}\")", name()));
    return;
  }
  playing_ = true;
  heard_ = true;
  time_ = 0;
  ++playCount_;
  length_ = gOutput ? gOutput->ClipLength(clip) : 0.0f;
  if (gOutput) gOutput->OnPlay(*this);
}

void AudioSource::Stop() {
  playing_ = false;
  time_ = 0;
  Silence();
}

void AudioSource::PlayOneShot(const std::string& clipName, float volumeScale) {
  if (clipName.empty()) return;
  if (!isActiveAndEnabled()) {
    Log::Warning(fmt::format("Can not play a disabled audio source (\"{}\")", name()));
    return;
  }
  heard_ = true;
  if (gOutput) gOutput->OnPlayOneShot(*this, clipName, std::max(0.0f, volumeScale));
}

void AudioSource::Update() {
  if (!playing_) return;
  // Sound runs in real time, whatever the time scale.
  time_ += Engine::Current().unscaledDeltaTime();
  // An unknown length (0) never ends the clip here, so it plays until Stop.
  if (length_ <= 0 || time_ < length_) return;
  if (loop) {
    // Keeps the overshoot: with a length of 2, a time of 2.25 wraps to 0.25.
    time_ = std::fmod(time_, length_);
  } else {
    playing_ = false;
    time_ = 0;
  }
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() { Silence(); }

void AudioSource::Silence() {
  if (!heard_) return;
  heard_ = false;
  if (gOutput) gOutput->OnStop(*this);
}
