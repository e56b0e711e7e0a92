// The voice of eSpeak NG: lines are turned into sound on a worker thread, one at a time, the newest
// cutting off the one before; each finished piece of sound goes to the sink (the front-end's speaker,
// or a WAV file). eSpeak keeps one state per process, so one of these lives at a time.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/voice/ISpeech.h"

class EspeakSpeech final : public ISpeech {
 public:
  // Where the sound goes, on the worker thread: 16-bit mono samples at `rate`, and a call to drop
  // what is still to be heard (a line cut off).
  struct Sink {
    std::function<void(std::vector<std::int16_t> samples, int rate)> play;
    std::function<void()> silence;
  };

  // Nothing when eSpeak or its voices cannot be loaded (logged).
  static std::unique_ptr<EspeakSpeech> Open(Sink sink);
  ~EspeakSpeech() override;

  void Say(std::string_view utf8, std::string_view language) override;
  void Stop() override;

  // The rate of eSpeak's samples; 0 when it cannot start.
  static int SampleRate();
  // A whole line said at once on the calling thread, for a tool or a test; empty when eSpeak fails.
  static std::vector<std::int16_t> Synthesize(std::string_view utf8, std::string_view language, int* rate = nullptr);
  // Writes 16-bit mono PCM as a WAV file. False when it cannot be written.
  static bool WriteWav(const std::string& path, const std::vector<std::int16_t>& samples, int rate);

 private:
  explicit EspeakSpeech(Sink sink);
  void Work();

  Sink sink_;
  std::mutex mutex_;
  std::condition_variable wake_;
  struct Request {
    std::string text;
    std::string language;
  };
  std::optional<Request> next_;
  bool quit_ = false;
  std::thread worker_;
};
