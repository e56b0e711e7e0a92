// The voice: a line said by eSpeak in either language is sound, not silence, and written as a WAV
// file that reads back; the voice's worker hands the sound to its sink, and a new line or Stop
// silences what is still to be heard.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>

#include "platform/voice/EspeakSpeech.h"

namespace {

// Loudness as the root of the mean square: {3, -4} gives sqrt(25 / 2), about 3.5. The sum is a
// double because three full-scale samples, about 1.07 billion each when squared, would already
// overflow a 32-bit integer. No samples count as silence, which also avoids dividing by zero.
double Rms(const std::vector<std::int16_t>& samples) {
  double sum = 0;
  for (std::int16_t s : samples) sum += static_cast<double>(s) * s;
  return samples.empty() ? 0 : std::sqrt(sum / static_cast<double>(samples.size()));
}

TEST(Speech, TheWavOfASpokenLineIsNotSilenceInEitherLanguage) {
  struct Case {
    const char* language;
    const char* line;
  };
  const Case cases[] = {{"en", "Money 44. Karma 10. Introduce yourself calmly and plainly."},
                        {"ru", "Деньги 44. Карма 10. Представиться спокойно и просто."}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    int rate = 0;
    const std::vector<std::int16_t> samples = EspeakSpeech::Synthesize(c.line, c.language, &rate);
    // Has to stop the test here, since the rate is the divisor in the next check.
    ASSERT_GT(rate, 0) << "eSpeak NG did not start (scripts/bootstrap installs libespeak-ng-dev)";
    EXPECT_GT(static_cast<double>(samples.size()) / rate, 1.0) << "a sentence takes more than a second";

    const std::string path = ::testing::TempDir() + "spoken-" + c.language + ".wav";
    ASSERT_TRUE(EspeakSpeech::WriteWav(path, samples, rate));
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A 44-byte header, then two bytes for each sample.
    ASSERT_EQ(bytes.size(), 44 + samples.size() * 2);
    EXPECT_EQ(std::string(bytes.data(), 4), "RIFF");
    // Offset 8 skips the RIFF mark and the four-byte size after it.
    EXPECT_EQ(std::string(bytes.data() + 8, 8), "WAVEfmt ");
    std::vector<std::int16_t> read((bytes.size() - 44) / 2);
    for (size_t i = 0; i < read.size(); ++i) {
      // Samples are stored low byte first. Without the unsigned casts a low byte of 0x80 would be
      // sign-extended and overwrite the high one: 0x80 0x01 would read as -128 instead of 384.
      read[i] = static_cast<std::int16_t>(static_cast<unsigned char>(bytes[44 + 2 * i]) |
                                          (static_cast<unsigned char>(bytes[45 + 2 * i]) << 8));
    }
    EXPECT_EQ(read, samples);
    EXPECT_GT(Rms(read), 300.0) << "the line is heard, not silence";
  }
}

TEST(Speech, TheVoiceHandsItsSoundToTheSinkAndStopSilencesIt) {
  // These are declared before the voice and so destroyed after it, because its sink refers to
  // them. The mutex is needed as the sound arrives on the voice's worker thread.
  std::mutex mutex;
  size_t heard = 0;
  std::atomic<int> silenced{0};
  EspeakSpeech::Sink sink;
  sink.play = [&](std::vector<std::int16_t> samples, int) {
    std::lock_guard lock(mutex);
    heard += samples.size();
  };
  sink.silence = [&] { ++silenced; };
  std::unique_ptr<EspeakSpeech> voice = EspeakSpeech::Open(sink);
  ASSERT_NE(voice, nullptr);
  voice->Say("The cell door clangs shut behind you.", "en");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    {
      // Held only for the look, so that the sink can add samples while this thread sleeps.
      std::lock_guard lock(mutex);
      if (heard > 8000) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  {
    std::lock_guard lock(mutex);
    EXPECT_GT(heard, 8000u);
  }
  // Read just before Stop, because Say may have silenced the sink already and only a further call
  // counts.
  const int before = silenced;
  voice->Stop();
  const auto stopDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (silenced == before && std::chrono::steady_clock::now() < stopDeadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_GT(silenced, before) << "Stop drops what is still to be heard";
}

}  // namespace
