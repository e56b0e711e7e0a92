/*
 * Turns the safe area from pixels into fractions of the full screen, which become the panel's
 * anchors; LastSafeArea is what Refresh compares against.
 */
#include "ostrel/SafeAreaController.h"

#include <fmt/format.h>

#include "platform/log/Log.h"
#include "platform/ui/Screen.h"

void SafeAreaController::Awake() {
  Panel = RectTransform::Ensure(gameObject());
  Refresh();
}

Rect SafeAreaController::GetSafeArea() { return Screen::safeArea(); }

void SafeAreaController::Refresh() {
  const Rect safeArea = GetSafeArea();
  if (safeArea != LastSafeArea) ApplySafeArea(safeArea);
}

void SafeAreaController::ApplySafeArea(Rect r) {
  LastSafeArea = r;
  const auto width = static_cast<float>(Screen::width());
  const auto height = static_cast<float>(Screen::height());
  if (Panel) {
    // On a 1000 by 2000 screen, an area at y = 100 with height 1800 gives vertical anchors 0.05
    // and 0.95.
    Panel->anchorMin = {r.x / width, r.y / height};
    Panel->anchorMax = {(r.x + r.width) / width, (r.y + r.height) / height};
  }
  Log::Info(fmt::format("New safe area applied to {0}: x={1}, y={2}, w={3}, h={4} on full extents w={5}, h={6}",
                        name(), r.x, r.y, r.width, r.height, Screen::width(), Screen::height()));
}
