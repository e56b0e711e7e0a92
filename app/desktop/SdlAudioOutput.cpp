/*
 * Plays the clips of AudioSource objects through SDL2_mixer, whose functions are looked up at run
 * time. The constructor starts SDL's audio and then the mixer; if either fails, open_ stays false
 * and play requests do nothing. voices_ has one entry per mixer channel, at the channel's own
 * index, naming the source heard there: Start fills it, Halt and Update empty it. Update has to
 * run regularly, as it carries changes of volume and mute to sounds already playing and drops
 * those that ended.
 */
#include "app/desktop/SdlAudioOutput.h"

#include <SDL.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "platform/compat/SharedLibrary.h"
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
    // Both paths are canonical, so comparing them part by part shows whether the file lies inside:
    // for the base /data/content, /data/content/a.ogg matches to the base's end, while
    // /data/other/a.ogg stops at "content".
    const auto [end, rest] = std::mismatch(base.begin(), base.end(), file.begin(), file.end());
    if (end == base.end()) return file.string();
  }
  return {};
}

// SDL2_mixer, opened with the first audio output: a run without sound never maps it and its decoders.
struct Mixer {
  // Must stay the first member: the pointers below are initialized from it, in order of
  // declaration.
  SharedLibrary library{"libSDL2_mixer-2.0.so.0"};
  decltype(&Mix_Init) Init = library.Find<decltype(Mix_Init)>("Mix_Init");
  decltype(&Mix_Quit) Quit = library.Find<decltype(Mix_Quit)>("Mix_Quit");
  decltype(&Mix_OpenAudio) OpenAudio = library.Find<decltype(Mix_OpenAudio)>("Mix_OpenAudio");
  decltype(&Mix_CloseAudio) CloseAudio = library.Find<decltype(Mix_CloseAudio)>("Mix_CloseAudio");
  decltype(&Mix_AllocateChannels) AllocateChannels =
      library.Find<decltype(Mix_AllocateChannels)>("Mix_AllocateChannels");
  decltype(&Mix_QuerySpec) QueryFormat = library.Find<decltype(Mix_QuerySpec)>("Mix_QuerySpec");
  decltype(&Mix_LoadWAV) LoadWAV = library.Find<decltype(Mix_LoadWAV)>("Mix_LoadWAV");
  decltype(&Mix_FreeChunk) FreeChunk = library.Find<decltype(Mix_FreeChunk)>("Mix_FreeChunk");
  decltype(&Mix_PlayChannel) PlayChannel = library.Find<decltype(Mix_PlayChannel)>("Mix_PlayChannel");
  decltype(&Mix_HaltChannel) HaltChannel = library.Find<decltype(Mix_HaltChannel)>("Mix_HaltChannel");
  decltype(&Mix_Volume) Volume = library.Find<decltype(Mix_Volume)>("Mix_Volume");
  decltype(&Mix_Playing) Playing = library.Find<decltype(Mix_Playing)>("Mix_Playing");

  bool Complete() const {
    return Init && Quit && OpenAudio && CloseAudio && AllocateChannels && QueryFormat && LoadWAV && FreeChunk &&
           PlayChannel && HaltChannel && Volume && Playing;
  }
};

Mixer& LoadedMixer() {
  static Mixer mixer;
  return mixer;
}

// The mixer when all of it is there; none otherwise.
const Mixer* Mix() { return LoadedMixer().Complete() ? &LoadedMixer() : nullptr; }

}  // namespace

SdlAudioOutput::SdlAudioOutput(std::string contentRoot) : root_(std::move(contentRoot)) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Log::Info(fmt::format("No sound: {}", SDL_GetError()));
    return;
  }
  // Set before the mixer is tried, so the destructor gives the audio subsystem back even when no
  // mixer was found.
  ownsAudio_ = true;
  if (!Mix()) {
    Log::Info(fmt::format("No sound: {}", LoadedMixer().library.Error()));
    return;
  }
  Mix()->Init(MIX_INIT_OGG | MIX_INIT_MP3);
  if (Mix()->OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    Log::Info(fmt::format("No sound: {}", Mix_GetError()));
    return;
  }
  open_ = true;
  // Sized by what the mixer reports it allocated, not by what was asked for.
  voices_.resize(static_cast<size_t>(Mix()->AllocateChannels(kStartChannels)));
}

SdlAudioOutput::~SdlAudioOutput() {
  if (open_) {
    // Every channel is silenced before the chunks are freed, as a playing channel still reads its
    // chunk.
    Mix()->HaltChannel(-1);
    for (auto& [name, chunk] : clips_) {
      if (chunk) Mix()->FreeChunk(chunk);
    }
    Mix()->CloseAudio();
  }
  if (ownsAudio_) {
    if (Mix()) Mix()->Quit();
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
  } else if (!(chunk = Mix()->LoadWAV(file.c_str()))) {
    Log::Warning(fmt::format("The clip \"{}\" does not play: {}", name, Mix_GetError()));
  }
  // A failure is kept too, as null, so a missing clip is searched for and logged once only.
  clips_[name] = chunk;
  return chunk;
}

float SdlAudioOutput::ClipLength(const std::string& clip) const {
  Mix_Chunk* chunk = Clip(clip);
  int frequency = 0, channels = 0;
  Uint16 format = 0;
  if (!chunk || Mix()->QueryFormat(&frequency, &format, &channels) == 0 || frequency <= 0 || channels <= 0) return 0;
  const int bytesPerSample = SDL_AUDIO_BITSIZE(format) / 8;
  if (bytesPerSample <= 0) return 0;
  // The mixer converts clips to the output's format on loading, so that format gives the bytes per
  // second: at 44100 Hz, 2 channels and 16 bits they are 176400, and a chunk of 88200 bytes lasts
  // 0.5 s.
  return static_cast<float>(chunk->alen) / static_cast<float>(frequency * channels * bytesPerSample);
}

void SdlAudioOutput::Halt(const AudioSource& source, bool mainOnly) {
  for (size_t channel = 0; channel < voices_.size(); ++channel) {
    Voice& voice = voices_[channel];
    if (voice.source != &source || (mainOnly && !voice.main)) continue;
    Mix()->HaltChannel(static_cast<int>(channel));
    voice = Voice{};
  }
}

void SdlAudioOutput::Start(AudioSource& source, const std::string& clip, float volumeScale, bool main) {
  Mix_Chunk* chunk = Clip(clip);
  if (!chunk) return;
  // -1 repeats until halted, 0 plays once; a one-shot never loops, whatever its source says.
  const int loops = main && source.loop ? -1 : 0;
  int channel = Mix()->PlayChannel(-1, chunk, loops);
  if (channel < 0) {
    // Every channel is busy: make room rather than drop the sound.
    voices_.resize(static_cast<size_t>(Mix()->AllocateChannels(static_cast<int>(voices_.size()) * 2)));
    channel = Mix()->PlayChannel(-1, chunk, loops);
  }
  if (channel < 0 || static_cast<size_t>(channel) >= voices_.size()) return;
  // The voice keeps the source's address and Update reads through it, so a source must live until
  // its voices end or OnStop drops them.
  voices_[static_cast<size_t>(channel)] = Voice{&source, volumeScale, main};
  ApplyVolume(channel);
}

void SdlAudioOutput::ApplyVolume(int channel) {
  const Voice& voice = voices_[static_cast<size_t>(channel)];
  if (!voice.source) return;
  const float volume = voice.source->mute ? 0.0f : voice.source->volume() * voice.volumeScale;
  // Volume 0.5 with scale 0.5 gives 0.25, or 32 of the mixer's 128; a product above 1 plays at
  // full volume.
  Mix()->Volume(channel, static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
}

void SdlAudioOutput::OnPlay(AudioSource& source) {
  if (!open_) return;
  // Playing again replaces the source's main clip, while its one-shots sound on.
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
    if (!Mix()->Playing(static_cast<int>(channel))) {
      // Without this, an ended sound would still count in VoicesOf.
      voices_[channel] = Voice{};
    } else {
      ApplyVolume(static_cast<int>(channel));
    }
  }
}

// Counts as of the last Update, so a sound that has ended since may still be included.
int SdlAudioOutput::VoicesOf(const AudioSource& source) const {
  return static_cast<int>(
      std::count_if(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.source == &source; }));
}
