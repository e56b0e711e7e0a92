// Window input for the widget tree: mouse, touch and wheel become pointer events in screen pixels
// (several fingers at once), keys and typed text go to the focused input field; with no field focused
// the keys are the game's (digits choose, Enter or Space go on, Esc goes back, H tells the history).
#pragma once

#include <SDL.h>

#include <functional>
#include <map>

#include "platform/ui/Geometry.h"

class SdlInput {
 public:
  // How far one notch of the wheel scrolls, in canvas units.
  static constexpr float kWheelUnits = 60;

  // Text input starts off: it follows the focus.
  explicit SdlInput(SDL_Window* window);

  // Returns whether the event was input it used.
  bool Handle(const SDL_Event& event);
  // Turns the platform's text input (and its on-screen keyboard) on while a field is focused.
  void SyncTextInput();

  // F12: the front-end saves a screenshot.
  std::function<void()> onScreenshotKey;
  // F11: the window goes to full screen and back.
  std::function<void()> onFullScreenKey;

 private:
  // A window position in points to screen pixels (origin lower left).
  Vector2 ToPixel(int x, int y) const;
  int FingerPointer(SDL_FingerID finger, bool assign);
  void HandleKey(const SDL_KeyboardEvent& key);

  SDL_Window* window_;
  std::map<SDL_FingerID, int> fingers_;
  bool textInputOn_ = false;
  int lastMouseX_ = 0;
  int lastMouseY_ = 0;
};
