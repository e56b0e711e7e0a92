// Shorter names for the invoker's scheduling calls, and the scene's main camera with the conversions
// the game needs between screen and world.
#pragma once

#include <functional>

#include "platform/camera/Camera.h"
#include "platform/engine/Object.h"
#include "platform/ui/Geometry.h"

namespace Ostrel {

class Utils {
 public:
  // Scaled time.
  static void InvokeAfterDelay(std::function<void()> action, float time);
  static void InvokeAfterDelay(std::function<void()> action, float time, bool useUnscaledTime);
  static void AddUpdateAction(std::function<bool()> action);
  static void AddTickAction(std::function<void()> action, int ticks);

  // The main camera, looked up again once the cached one is gone; none when the scene has no main camera.
  static Camera* Cam();

  // The world point under a screen point, on the plane z = 0. Without a camera: the zero vector.
  static Vector3 ScreenToWorldPoint(Vector3 point);
  static Ray ScreenPointToRay(Vector3 point);
  static Vector3 WorldToScreenPoint(Vector3 point);
  // Width and height of an orthographic camera's view in world units; (0, 0) for a perspective one.
  static Vector2 GetCameraSizeInWorldSpace();

 private:
  static inline Ref<Camera> cam;
};

}  // namespace Ostrel
