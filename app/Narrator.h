// Reads the screen aloud while the voice is on (`--voice`, or the settings window's switch): each text
// that comes on the screen once it has stood still a moment (a typed-out text once it is whole), then
// what the player can press; and the control under the pointer, or the field being typed in, when it
// changes. A new screen cuts off what was being said. Star bars are said as "2 of 5".
#pragma once

#include <string>
#include <vector>

class ISpeech;

class Narrator {
 public:
  // A screen is said once it has not changed for this long (seconds).
  static constexpr double kSettleSeconds = 0.4;

  explicit Narrator(ISpeech& speech) : speech_(speech) {}

  // After each frame; `now` in real seconds.
  void Update(double now);
  // Whether the voice is on now (the preference, read at most a few times a second).
  bool On(double now);
  // Turns the voice on for the run and in the preferences (the command line's `--voice`).
  static void TurnOn();

  // The words said for one passage: star bars as figures.
  static std::string Spoken(const std::string& words);

 private:
  void SayScreen(const std::vector<std::string>& lines, const std::vector<std::string>& controls);

  ISpeech& speech_;
  std::vector<std::string> seen_;      // the lines of the screen as last looked at
  std::vector<std::string> said_;      // the lines already said
  std::vector<std::string> controls_;  // the labels of what could be pressed
  double changedAt_ = 0;
  const void* pointed_ = nullptr;  // the control under the pointer or the focused field last said
  double checkedAt_ = -1;
  bool on_ = false;
};
