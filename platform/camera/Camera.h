// The scene camera: where the world is seen from and how screen pixels map to world points. The camera
// looks along +z without rotation; orthographic cameras show 2 * `orthographicSize` world units of height.
// `Camera::main()` is the first enabled camera flagged `isMainCamera` (the engine's "MainCamera" tag).
#pragma once

#include <vector>

#include "platform/engine/Component.h"
#include "platform/ui/Geometry.h"

// A half-line from `origin` along the unit vector `direction`.
struct Ray {
  Vector3 origin;
  Vector3 direction{0, 0, 1};

  Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

class Camera : public Component {
 public:
  COMPONENT_CLONE(Camera)

  static Camera* main();

  bool isMainCamera = true;
  bool orthographic = true;
  float orthographicSize = 5;  // half the visible height, world units
  float fieldOfView = 60;      // vertical, degrees; perspective only
  float nearClipPlane = 0.3f;
  Vector3 position{0, 0, -10};

  // Width over height of the screen.
  float aspect() const;
  int pixelWidth() const;
  int pixelHeight() const;

  // Viewport points run from (0, 0) at the lower left to (1, 1); z is the distance in front of the camera.
  Vector3 ViewportToWorldPoint(Vector3 viewport) const;
  Vector3 WorldToViewportPoint(Vector3 world) const;
  // Screen points are pixels from the lower left; z is the distance in front of the camera.
  Vector3 ScreenToWorldPoint(Vector3 screen) const;
  Vector3 WorldToScreenPoint(Vector3 world) const;
  // The ray from the near plane through a screen point.
  Ray ScreenPointToRay(Vector3 screen) const;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  // Half the visible width and height at a distance in front of the camera.
  Vector2 HalfExtents(float distance) const;

  static inline std::vector<Camera*> enabled_;
};
