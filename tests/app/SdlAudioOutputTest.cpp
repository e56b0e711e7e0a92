// The mixer output on SDL's dummy audio device: clips found under the content folder by resource
// path, their lengths, one voice per play and per one-shot, stops, and names that are refused.
#if MORVANE_HAS_SDL
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>

#include "app/desktop/SdlAudioOutput.h"
#include "tests/support/EngineFixture.h"

namespace {

// A mono 16-bit WAV of silence-free noise, `seconds` long.
void WriteWav(const std::filesystem::path& file, int rate, double seconds) {
  const auto samples = static_cast<std::uint32_t>(rate * seconds);
  const std::uint32_t dataBytes = samples * 2;
  std::ofstream out(file, std::ios::binary);
  auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out.write("RIFF", 4);
  u32(36 + dataBytes);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(1);
  u32(static_cast<std::uint32_t>(rate));
  u32(static_cast<std::uint32_t>(rate * 2));
  u16(2);
  u16(16);
  out.write("data", 4);
  u32(dataBytes);
  for (std::uint32_t i = 0; i < samples; ++i) u16(static_cast<std::uint16_t>((i * 2654435761u) >> 16));
}

class SdlAudioOutputTest : public EngineFixture {
 protected:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // One folder per test process: CTest runs the tests of this suite side by side.
    root = std::filesystem::path(::testing::TempDir()) /
           ("audio-content-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(root / "Sounds");
    WriteWav(root / "Sounds" / "beep.wav", 22050, 0.5);
    output = std::make_unique<SdlAudioOutput>(root.string());
    if (!output->audible()) GTEST_SKIP() << "no dummy audio device in this SDL";
    AudioSource::SetOutput(output.get());
    source = GameObject::Create("Speaker")->AddComponent<AudioSource>();
    source->clip = "Sounds/beep";
  }
  void TearDown() override {
    AudioSource::SetOutput(nullptr);
    output.reset();
    std::filesystem::remove_all(root);
  }

  std::filesystem::path root;
  std::unique_ptr<SdlAudioOutput> output;
  AudioSource* source = nullptr;
};

TEST_F(SdlAudioOutputTest, PlaysClipsByResourcePathOneVoiceEach) {
  EXPECT_NEAR(output->ClipLength("Sounds/beep"), 0.5f, 0.01f);
  source->Play();
  EXPECT_EQ(output->VoicesOf(*source), 1);
  source->PlayOneShot("Sounds/beep", 0.5f);
  EXPECT_EQ(output->VoicesOf(*source), 2);
  // Playing again cuts the source's own clip off, not its one-shot.
  source->Play();
  EXPECT_EQ(output->VoicesOf(*source), 2);
  source->SetVolume(0.2f);
  source->mute = true;
  output->Update();
  source->Stop();
  EXPECT_EQ(output->VoicesOf(*source), 0);
}

TEST_F(SdlAudioOutputTest, SwitchingTheSourceOffSilencesIt) {
  source->Play();
  source->gameObject()->SetActive(false);
  EXPECT_EQ(output->VoicesOf(*source), 0);
}

TEST_F(SdlAudioOutputTest, MissingOrEscapingClipsStaySilentWithAWarning) {
  std::filesystem::create_directories(root.parent_path() / "outside");
  WriteWav(root.parent_path() / "outside" / "secret.wav", 8000, 0.1);
  for (const char* name : {"Sounds/none", "../outside/secret", "/etc/passwd", "Sounds\\beep"}) {
    SCOPED_TRACE(name);
    log->Clear();
    source->clip = name;
    source->Play();
    EXPECT_EQ(output->VoicesOf(*source), 0);
    EXPECT_EQ(output->ClipLength(name), 0.0f);
    EXPECT_EQ(log->Count(LogLevel::Warning), 1u);
  }
  std::filesystem::remove_all(root.parent_path() / "outside");
}

}  // namespace
#endif
