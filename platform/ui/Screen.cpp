/*
 * Keeps one screen's size and safe area in file-level state, and converts points between its
 * pixels and the canvas. Both conversions use the same uniform scale and centred rectangle, so
 * they undo each other up to rounding.
 */
#include "platform/ui/Screen.h"

#include <algorithm>

namespace {
int gWidth = static_cast<int>(Screen::kCanvasWidth);
int gHeight = static_cast<int>(Screen::kCanvasHeight);
Rect gSafeArea{0, 0, Screen::kCanvasWidth, Screen::kCanvasHeight};
}  // namespace

int Screen::width() { return gWidth; }
int Screen::height() { return gHeight; }
Rect Screen::safeArea() { return gSafeArea; }

void Screen::SetSize(int widthPixels, int heightPixels) {
  // At least one pixel each way keeps canvasScale above zero, as ScreenToCanvas divides by it.
  gWidth = std::max(1, widthPixels);
  gHeight = std::max(1, heightPixels);
  gSafeArea = Rect(0, 0, static_cast<float>(gWidth), static_cast<float>(gHeight));
}

// Call this after SetSize, which overwrites the safe area.
void Screen::SetSafeArea(Rect pixels) { gSafeArea = pixels; }

void Screen::Reset() { SetSize(static_cast<int>(kCanvasWidth), static_cast<int>(kCanvasHeight)); }

float Screen::canvasScale() {
  return std::min(static_cast<float>(gWidth) / kCanvasWidth, static_cast<float>(gHeight) / kCanvasHeight);
}

Rect Screen::canvasPixelRect() {
  const float scale = canvasScale();
  const float w = kCanvasWidth * scale, h = kCanvasHeight * scale;
  // On a 1080 x 2400 screen the scale is min(1, 1.25) = 1, leaving bars of 240 pixels below and
  // above.
  return {(static_cast<float>(gWidth) - w) / 2, (static_cast<float>(gHeight) - h) / 2, w, h};
}

Vector2 Screen::ScreenToCanvas(Vector2 pixel) {
  const Rect area = canvasPixelRect();
  const float scale = canvasScale();
  // A pixel in the bars gives a point outside the canvas; nothing is clamped.
  return {(pixel.x - area.x) / scale, (pixel.y - area.y) / scale};
}

Vector2 Screen::CanvasToScreen(Vector2 canvasPoint) {
  const Rect area = canvasPixelRect();
  const float scale = canvasScale();
  return {area.x + canvasPoint.x * scale, area.y + canvasPoint.y * scale};
}
