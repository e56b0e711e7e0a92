/*
 * Speaks text through an eSpeak NG library loaded at run time. Say and Stop leave a request in a
 * one-place slot; the worker takes it, silences the sink and runs the synthesis, and OnSound
 * passes each piece of sound on until the text ends or a newer request cancels it. Synthesize uses
 * the same Run on the caller's thread and collects the samples instead. EngineMutex guards the
 * library, while mutex_ guards the slot and the quit flag. The worker locks mutex_ again inside a
 * synthesis, so it must not hold it when calling Run.
 */
#include "platform/voice/EspeakSpeech.h"

#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>

#include "platform/compat/SharedLibrary.h"
#include "platform/log/Log.h"

namespace {

// eSpeak NG, opened when the voice first speaks.
struct Espeak {
  SharedLibrary library{"libespeak-ng.so.1"};
  // The types come from the header through decltype, while the addresses are looked up at run
  // time; library is declared first because these initialisers use it.
  decltype(&espeak_Initialize) Initialize = library.Find<decltype(espeak_Initialize)>("espeak_Initialize");
  decltype(&espeak_SetSynthCallback) SetSynthCallback =
      library.Find<decltype(espeak_SetSynthCallback)>("espeak_SetSynthCallback");
  decltype(&espeak_SetVoiceByName) SetVoiceByName =
      library.Find<decltype(espeak_SetVoiceByName)>("espeak_SetVoiceByName");
  decltype(&espeak_Synth) Synth = library.Find<decltype(espeak_Synth)>("espeak_Synth");

  bool Complete() const { return Initialize && SetSynthCallback && SetVoiceByName && Synth; }
};

// eSpeak's one state for the process: started once, used by one thread at a time.
std::mutex& EngineMutex() {
  static std::mutex mutex;
  return mutex;
}

Espeak& Library() {
  static Espeak espeak;
  return espeak;
}

// The sample rate, or -1 when eSpeak could not start.
int EngineRate() {
  // The static initialiser runs once, so a failed start is remembered and not tried again.
  static const int rate = [] {
    if (!Library().Complete()) {
      Log::Warning("The voice cannot start: " + Library().library.Error());
      return -1;
    }
    // In synchronous mode espeak_Synth returns only after the callback has received the sound, so
    // Run can pass a pointer to its caller's local Synthesis.
    const int r = Library().Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 200, nullptr, 0);
    if (r <= 0) Log::Warning("The voice cannot start: eSpeak NG and its voices were not found");
    return r;
  }();
  return rate;
}

// What one synthesis hands its pieces of sound to, and whether it is to stop.
struct Synthesis {
  std::function<void(const short*, int)> piece;
  std::function<bool()> cancelled;
};

int OnSound(short* wav, int count, espeak_EVENT* events) {
  auto* synthesis = events ? static_cast<Synthesis*>(events->user_data) : nullptr;
  if (!synthesis) return 0;
  // Returning 1 makes eSpeak abandon the synthesis; the question is asked at each piece, so a
  // cut-off takes effect at the next one.
  if (synthesis->cancelled && synthesis->cancelled()) return 1;
  if (wav && count > 0) synthesis->piece(wav, count);
  return 0;
}

// Says `text` through eSpeak on this thread; false when eSpeak is not there or fails.
bool Run(std::string_view text, std::string_view language, Synthesis& synthesis) {
  std::lock_guard lock(EngineMutex());
  if (EngineRate() <= 0) return false;
  const Espeak& espeak = Library();
  espeak.SetSynthCallback(OnSound);
  // The game's language, English when eSpeak has no voice for it.
  const std::string voice(language.empty() ? "en" : language);
  if (espeak.SetVoiceByName(voice.c_str()) != EE_OK && espeak.SetVoiceByName("en") != EE_OK) return false;
  const std::string line(text);
  // The size counts the terminating zero, and &synthesis comes back to OnSound as user_data.
  return espeak.Synth(line.c_str(), line.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, &synthesis) ==
         EE_OK;
}

void Put16(std::ofstream& out, std::uint16_t v) {
  const char bytes[2] = {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
  out.write(bytes, 2);
}
void Put32(std::ofstream& out, std::uint32_t v) {
  Put16(out, static_cast<std::uint16_t>(v & 0xFFFF));
  Put16(out, static_cast<std::uint16_t>(v >> 16));
}

}  // namespace

std::unique_ptr<EspeakSpeech> EspeakSpeech::Open(Sink sink) {
  {
    std::lock_guard lock(EngineMutex());
    if (EngineRate() <= 0) return nullptr;
  }
  return std::unique_ptr<EspeakSpeech>(new EspeakSpeech(std::move(sink)));
}

// worker_ is the last member declared, so the mutex, the slot and the flag exist before Work
// starts using them.
EspeakSpeech::EspeakSpeech(Sink sink) : sink_(std::move(sink)), worker_([this] { Work(); }) {}

EspeakSpeech::~EspeakSpeech() {
  {
    std::lock_guard lock(mutex_);
    // Setting quit_ also makes the cancelled check true, so the join below need not wait for the
    // whole line.
    quit_ = true;
    next_.reset();
  }
  wake_.notify_all();
  worker_.join();
}

void EspeakSpeech::Say(std::string_view utf8, std::string_view language) {
  {
    std::lock_guard lock(mutex_);
    next_ = Request{std::string(utf8), std::string(language)};
  }
  wake_.notify_all();
}

void EspeakSpeech::Stop() {
  {
    std::lock_guard lock(mutex_);
    next_ = Request{};  // an empty line: the one being said stops, nothing follows
  }
  wake_.notify_all();
}

void EspeakSpeech::Work() {
  const int rate = EngineRate();
  std::unique_lock lock(mutex_);
  while (true) {
    wake_.wait(lock, [this] { return quit_ || next_.has_value(); });
    if (quit_) return;
    Request request = std::move(*next_);
    next_.reset();
    // Unlocked while speaking, because cancelled locks mutex_ itself and Say must be able to post
    // a newer line.
    lock.unlock();
    if (sink_.silence) sink_.silence();
    if (!request.text.empty()) {
      Synthesis synthesis;
      synthesis.piece = [&](const short* wav, int count) {
        if (sink_.play) sink_.play(std::vector<std::int16_t>(wav, wav + count), rate);
      };
      // A newer line, or the end, cuts this one off.
      synthesis.cancelled = [this] {
        std::lock_guard check(mutex_);
        return quit_ || next_.has_value();
      };
      Run(request.text, request.language, synthesis);
    }
    lock.lock();
  }
}

int EspeakSpeech::SampleRate() {
  std::lock_guard lock(EngineMutex());
  return std::max(0, EngineRate());
}

std::vector<std::int16_t> EspeakSpeech::Synthesize(std::string_view utf8, std::string_view language, int* rate) {
  std::vector<std::int16_t> samples;
  Synthesis synthesis;
  synthesis.piece = [&](const short* wav, int count) { samples.insert(samples.end(), wav, wav + count); };
  // A failed run may already have delivered some pieces; they are dropped.
  if (!Run(utf8, language, synthesis)) samples.clear();
  if (rate) *rate = EngineRate();
  return samples;
}

bool EspeakSpeech::WriteWav(const std::string& path, const std::vector<std::int16_t>& samples, int rate) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  const auto bytes = static_cast<std::uint32_t>(samples.size() * 2);
  out.write("RIFF", 4);
  // The RIFF size leaves out its own first 8 bytes: 1000 samples make 2000 bytes of data and 2036
  // here.
  Put32(out, 36 + bytes);
  out.write("WAVEfmt ", 8);
  Put32(out, 16);
  Put16(out, 1);  // PCM
  Put16(out, 1);  // mono
  Put32(out, static_cast<std::uint32_t>(rate));
  // Bytes per second, followed by bytes per sample frame and bits per sample: 22050 Hz gives
  // 44100, 2 and 16.
  Put32(out, static_cast<std::uint32_t>(rate) * 2);
  Put16(out, 2);
  Put16(out, 16);
  out.write("data", 4);
  Put32(out, bytes);
  for (std::int16_t s : samples) Put16(out, static_cast<std::uint16_t>(s));
  return static_cast<bool>(out);
}
