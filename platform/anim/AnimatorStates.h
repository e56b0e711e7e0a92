// The state names the game's animation state machines share. Windows, rows and buttons come in by
// playing "Enable" and go out by "Disable"; between the two a machine rests in "Shown", and once gone
// in "Gone" ("Hidden" for the status panel, parked above the canvas). The status panel names its
// bool (hold the panel away) "Disable" and its trigger (bring it in) "Enable" after the states.
// The turn's windows, the menu and the scenes all play these, so they sit with the animator.
#pragma once

namespace AnimatorState {

inline constexpr const char* ENABLE = "Enable";
inline constexpr const char* DISABLE = "Disable";
inline constexpr const char* SHOWN = "Shown";
inline constexpr const char* GONE = "Gone";
inline constexpr const char* HIDDEN = "Hidden";

}  // namespace AnimatorState
