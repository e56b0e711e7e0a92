/*
 * Converts between screen pixels, viewport fractions and world points for a camera that looks
 * along +z. Screen conversions go through the viewport ones, and both directions rest on
 * HalfExtents, which keeps them inverse to each other. The cameras that main() searches are listed
 * between OnEnable and OnDisable.
 */
#include "platform/camera/Camera.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/ui/Screen.h"

Camera* Camera::main() {
  for (Camera* camera : enabled_) {
    // The list is in order of enabling, so a camera switched off and on again moves behind the
    // others.
    if (camera->isMainCamera) return camera;
  }
  return nullptr;
}

void Camera::OnEnable() { enabled_.push_back(this); }

void Camera::OnDisable() { std::erase(enabled_, this); }

int Camera::pixelWidth() const { return Screen::width(); }
int Camera::pixelHeight() const { return Screen::height(); }

float Camera::aspect() const { return static_cast<float>(pixelWidth()) / static_cast<float>(pixelHeight()); }

Vector2 Camera::HalfExtents(float distance) const {
  // In perspective a field of view of 60 at distance 10 gives 10 * tan(30°), about 5.77; an
  // orthographic view ignores the distance.
  const float halfHeight = orthographic
                               ? orthographicSize
                               : distance * std::tan(fieldOfView * 0.5f * std::numbers::pi_v<float> / 180.0f);
  return {halfHeight * aspect(), halfHeight};
}

Vector3 Camera::ViewportToWorldPoint(Vector3 viewport) const {
  const Vector2 half = HalfExtents(viewport.z);
  return {position.x + (viewport.x - 0.5f) * 2 * half.x, position.y + (viewport.y - 0.5f) * 2 * half.y,
          position.z + viewport.z};
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
  const float distance = world.z - position.z;
  const Vector2 half = HalfExtents(distance);
  // A point in the camera's own plane has no place on a perspective view.
  if (half.x == 0 || half.y == 0) return {0.5f, 0.5f, distance};
  // Behind a perspective camera the half extents are negative and the result is mirrored, so
  // callers must check that z is positive.
  return {(world.x - position.x) / (2 * half.x) + 0.5f, (world.y - position.y) / (2 * half.y) + 0.5f, distance};
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
  return ViewportToWorldPoint(
      {screen.x / static_cast<float>(pixelWidth()), screen.y / static_cast<float>(pixelHeight()), screen.z});
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
  const Vector3 viewport = WorldToViewportPoint(world);
  return {viewport.x * static_cast<float>(pixelWidth()), viewport.y * static_cast<float>(pixelHeight()), viewport.z};
}

Ray Camera::ScreenPointToRay(Vector3 screen) const {
  const Vector3 origin = ScreenToWorldPoint({screen.x, screen.y, nearClipPlane});
  if (orthographic) return {origin, {0, 0, 1}};
  const Vector3 towards = origin - position;
  const float length = std::sqrt(towards.x * towards.x + towards.y * towards.y + towards.z * towards.z);
  // With a near plane of 0 the perspective origin is the camera's own position, which gives no
  // direction to normalise.
  if (length == 0) return {origin, {0, 0, 1}};
  return {origin, towards * (1.0f / length)};
}
