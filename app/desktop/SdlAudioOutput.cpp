#include "app/desktop/SdlAudioOutput.h"

#include <SDL.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "platform/log/Log.h"
#include "platform/services/ContentResources.h"
#include "platform/services/IResources.h"
#include "platform/services/Services.h"

namespace {

constexpr int kStartChannels = 16;
const char* const kExtensions[] = {".ogg", ".wav", ".mp3"};

// The file of a clip inside the content folder; empty when the name is not a resource path or
// the file would lie outside the folder.
std::string Locate(const std::string& root, const std::string& clip) {
  if (!IResources::IsValidPath(clip)) return {};
  std::error_code error;
  const std::filesystem::path base = std::filesystem::weakly_canonical(root, error);
  if (error) return {};
  for (const char* extension : kExtensions) {
    const std::filesystem::path file = std::filesystem::weakly_canonical(base / (clip + extension), error);
    if (error || !std::filesystem::is_regular_file(file, error)) continue;
    const auto [end, rest] = std::mismatch(base.begin(), base.end(), file.begin(), file.end());
    if (end == base.end()) return file.string();
  }
  return {};
}

}  // namespace

SdlAudioOutput::SdlAudioOutput(std::string contentRoot) : root_(std::move(contentRoot)) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Log::Info(fmt::format("No sound: {}", SDL_GetError()));
    return;
  }
  ownsAudio_ = true;
  Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3);
  if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    Log::Info(fmt::format("No sound: {}", Mix_GetError()));
    return;
  }
  open_ = true;
  voices_.resize(static_cast<size_t>(Mix_AllocateChannels(kStartChannels)));
}

SdlAudioOutput::~SdlAudioOutput() {
  if (open_) {
    Mix_HaltChannel(-1);
    for (auto& [name, chunk] : clips_) {
      if (chunk) Mix_FreeChunk(chunk);
    }
    Mix_CloseAudio();
  }
  if (ownsAudio_) {
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

Mix_Chunk* SdlAudioOutput::Clip(const std::string& name) const {
  if (!open_ || name.empty()) return nullptr;
  if (auto it = clips_.find(name); it != clips_.end()) return it->second;
  Mix_Chunk* chunk = nullptr;
  if (root_.empty()) root_ = ContentResources::RootFrom(Services::GetSettings());
  const std::string file = Locate(root_, name);
  if (file.empty()) {
    Log::Warning(fmt::format("No sound file for the clip \"{}\"", name));
  } else if (!(chunk = Mix_LoadWAV(file.c_str()))) {
    Log::Warning(fmt::format("The clip \"{}\" does not play: {}", name, Mix_GetError()));
  }
  clips_[name] = chunk;
  return chunk;
}

float SdlAudioOutput::ClipLength(const std::string& clip) const {
  Mix_Chunk* chunk = Clip(clip);
  int frequency = 0, channels = 0;
  Uint16 format = 0;
  if (!chunk || Mix_QuerySpec(&frequency, &format, &channels) == 0 || frequency <= 0 || channels <= 0) return 0;
  const int bytesPerSample = SDL_AUDIO_BITSIZE(format) / 8;
  if (bytesPerSample <= 0) return 0;
  return static_cast<float>(chunk->alen) / static_cast<float>(frequency * channels * bytesPerSample);
}

void SdlAudioOutput::Halt(const AudioSource& source, bool mainOnly) {
  for (size_t channel = 0; channel < voices_.size(); ++channel) {
    Voice& voice = voices_[channel];
    if (voice.source != &source || (mainOnly && !voice.main)) continue;
    Mix_HaltChannel(static_cast<int>(channel));
    voice = Voice{};
  }
}

void SdlAudioOutput::Start(AudioSource& source, const std::string& clip, float volumeScale, bool main) {
  Mix_Chunk* chunk = Clip(clip);
  if (!chunk) return;
  const int loops = main && source.loop ? -1 : 0;
  int channel = Mix_PlayChannel(-1, chunk, loops);
  if (channel < 0) {
    // Every channel is busy: make room rather than drop the sound.
    voices_.resize(static_cast<size_t>(Mix_AllocateChannels(static_cast<int>(voices_.size()) * 2)));
    channel = Mix_PlayChannel(-1, chunk, loops);
  }
  if (channel < 0 || static_cast<size_t>(channel) >= voices_.size()) return;
  voices_[static_cast<size_t>(channel)] = Voice{&source, volumeScale, main};
  ApplyVolume(channel);
}

void SdlAudioOutput::ApplyVolume(int channel) {
  const Voice& voice = voices_[static_cast<size_t>(channel)];
  if (!voice.source) return;
  const float volume = voice.source->mute ? 0.0f : voice.source->volume() * voice.volumeScale;
  Mix_Volume(channel, static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
}

void SdlAudioOutput::OnPlay(AudioSource& source) {
  if (!open_) return;
  Halt(source, true);
  Start(source, source.clip, 1, true);
}

void SdlAudioOutput::OnStop(AudioSource& source) {
  if (open_) Halt(source, false);
}

void SdlAudioOutput::OnPlayOneShot(AudioSource& source, const std::string& clip, float volumeScale) {
  if (open_) Start(source, clip, volumeScale, false);
}

void SdlAudioOutput::Update() {
  for (size_t channel = 0; channel < voices_.size(); ++channel) {
    if (!voices_[channel].source) continue;
    if (!Mix_Playing(static_cast<int>(channel))) {
      voices_[channel] = Voice{};
    } else {
      ApplyVolume(static_cast<int>(channel));
    }
  }
}

int SdlAudioOutput::VoicesOf(const AudioSource& source) const {
  return static_cast<int>(
      std::count_if(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.source == &source; }));
}
