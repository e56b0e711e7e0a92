#include "app/Voice.h"

#include <cstdint>
#include <vector>

#include "platform/log/Log.h"
#include "platform/services/Services.h"
#include "platform/voice/EspeakSpeech.h"

#if MORVANE_HAS_SDL
#include <SDL.h>
#endif

namespace {
constexpr double kPrefCheckSeconds = 0.5;
}  // namespace

// The speaker: an audio device of its own at eSpeak's rate, so that speech never waits for the
// mixer's music and a cut-off line is dropped from its queue at once.
struct Voice::Speaker {
#if MORVANE_HAS_SDL
  SDL_AudioDeviceID device = 0;
  bool ownsAudio = false;

  bool Open(int rate) {
    if (!SDL_WasInit(SDL_INIT_AUDIO)) {
      if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
      ownsAudio = true;
    }
    SDL_AudioSpec want{};
    want.freq = rate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 1024;
    device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (device == 0) return false;
    SDL_PauseAudioDevice(device, 0);
    return true;
  }
  ~Speaker() {
    if (device) SDL_CloseAudioDevice(device);
    if (ownsAudio) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  EspeakSpeech::Sink Sink() {
    return {[this](std::vector<std::int16_t> samples, int) {
              SDL_QueueAudio(device, samples.data(), static_cast<Uint32>(samples.size() * sizeof(std::int16_t)));
            },
            [this] { SDL_ClearQueuedAudio(device); }};
  }
#else
  bool Open(int) { return false; }
  EspeakSpeech::Sink Sink() { return {}; }
#endif
};

Voice::Voice(bool on) : askedOn_(on) {}

Voice::~Voice() {
  if (ISpeech::Current() == speech_.get()) ISpeech::Install(nullptr);
  narrator_.reset();
  speech_.reset();  // its worker stops before the speaker goes
  speaker_.reset();
}

bool Voice::Start() {
  const int rate = EspeakSpeech::SampleRate();
  auto speaker = std::make_unique<Speaker>();
  if (rate <= 0 || !speaker->Open(rate)) {
    Log::Warning("The voice is on but cannot be heard: no speech engine or no sound device");
    return false;
  }
  speech_ = EspeakSpeech::Open(speaker->Sink());
  if (!speech_) return false;
  speaker_ = std::move(speaker);
  ISpeech::Install(speech_.get());
  narrator_ = std::make_unique<Narrator>(*speech_);
  return true;
}

void Voice::Update(double now) {
  if (!narrator_) {
    // Started the first time the voice is on: a player who never turns it on opens nothing.
    if (failed_ || (checkedAt_ >= 0 && now - checkedAt_ < kPrefCheckSeconds)) return;
    checkedAt_ = now;
    // The preferences open with the run, after the front-end: the command line's wish is kept then.
    if (askedOn_) {
      Narrator::TurnOn();
      askedOn_ = false;
    }
    if (Services::Prefs().GetInt(ISpeech::PREF_KEY, 0) != 1) return;
    if (!Start()) {
      failed_ = true;
      return;
    }
  }
  narrator_->Update(now);
}
