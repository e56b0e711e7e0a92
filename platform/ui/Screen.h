// The device screen as the widget tree sees it: its size in pixels, the safe area, and how the
// portrait canvas (1080 x 1920 units) is scaled into it and letterboxed. The front-end sets it;
// tests set it to what they need. Pixels have their origin at the lower left, y pointing up.
#pragma once

#include "platform/ui/Geometry.h"

class Screen {
 public:
  static constexpr float kCanvasWidth = 1080;
  static constexpr float kCanvasHeight = 1920;

  static int width();
  static int height();
  // The whole screen unless a notch or rounded corners take part of it.
  static Rect safeArea();

  // A new size also resets the safe area to the whole screen.
  static void SetSize(int widthPixels, int heightPixels);
  static void SetSafeArea(Rect pixels);
  // Back to the reference size, one pixel per canvas unit, no safe-area inset.
  static void Reset();

  // Pixels per canvas unit: the canvas fits the screen whole, bars fill the rest.
  static float canvasScale();
  // Where the canvas lies on the screen, in pixels.
  static Rect canvasPixelRect();
  static Rect canvasRect() { return {0, 0, kCanvasWidth, kCanvasHeight}; }
  static Vector2 ScreenToCanvas(Vector2 pixel);
  static Vector2 CanvasToScreen(Vector2 canvasPoint);
};
