// The voice that reads the game to a player who cannot read the screen: a line is said in a language
// ("en", "ru"); a new line cuts off the one being said, and Stop silences it. The program installs one
// voice for the run (eSpeak on this machine); without one, nothing is said.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class ISpeech {
 public:
  // The preference of the settings window's voice switch: 1 reads the game aloud; missing means off.
  static constexpr const char* PREF_KEY = "voice";

  virtual ~ISpeech() = default;
  virtual void Say(std::string_view utf8, std::string_view language) = 0;
  virtual void Stop() = 0;

  // The installed voice, or none. Not owned.
  static ISpeech* Current();
  static void Install(ISpeech* speech);
};

// The test double: says nothing and keeps what it was told, in order.
class SilentSpeech final : public ISpeech {
 public:
  struct Line {
    std::string text;
    std::string language;
  };
  void Say(std::string_view utf8, std::string_view language) override {
    lines.push_back({std::string(utf8), std::string(language)});
  }
  void Stop() override { ++stops; }

  std::vector<Line> lines;
  int stops = 0;
};
