// How fast the windows type their texts, as the player set it in the settings window: a preference of
// characters per second ("textSpeed"), 0 showing every text whole at once. Without the preference each
// window types at its own speed, as the scene tuned it.
#pragma once

#include <array>
#include <cstddef>

class TextSpeed {
 public:
  static constexpr const char* PREF_KEY = "textSpeed";
  // The fastest speed a stored value is taken at; anything above reads as this.
  static constexpr int MAX_SYMBOLS_PER_SECOND = 1000;

  // The choices the settings window offers, slowest first; "instant" last.
  struct Step {
    int symbolsPerSecond;
    const char* key;  // its name in the localization packs
  };
  static constexpr std::array<Step, 4> STEPS{{
      {30, "text_speed_slow"},
      {60, "text_speed_normal"},
      {120, "text_speed_fast"},
      {0, "text_speed_instant"},
  }};
  // The step shown while no preference is stored: the scenes' own typing speed.
  static constexpr std::size_t DEFAULT_STEP = 1;

  // The speed a window tuned to `windowSpeed` types at now.
  static float Of(float windowSpeed);
  // The step of the stored preference (the nearest one), or DEFAULT_STEP.
  static std::size_t CurrentStep();
  static void SetStep(std::size_t step);
};
