/*
 * Passes scheduling calls on to FunctionsInvoker and conversions to the main camera that Cam
 * caches. The conversions fetch it through CamOrLog, so without a camera each call logs an error
 * and returns a default value.
 */
#include "ostrel/Utils.h"

#include <utility>

#include "ostrel/FunctionsInvoker.h"
#include "platform/log/Log.h"

namespace Ostrel {

namespace {

Camera* CamOrLog() {
  Camera* camera = Utils::Cam();
  if (!camera) Log::Error("No main camera in the scene");
  return camera;
}

}  // namespace

void Utils::InvokeAfterDelay(std::function<void()> action, float time) {
  FunctionsInvoker::AddActionWithDelay(std::move(action), time, false);
}

void Utils::InvokeAfterDelay(std::function<void()> action, float time, bool useUnscaledTime) {
  FunctionsInvoker::AddActionWithDelay(std::move(action), time, useUnscaledTime);
}

void Utils::AddUpdateAction(std::function<bool()> action) { FunctionsInvoker::AddUpdateAction(std::move(action)); }

void Utils::AddTickAction(std::function<void()> action, int ticks) {
  FunctionsInvoker::AddTickAction(std::move(action), ticks);
}

Camera* Utils::Cam() {
  if (!cam) cam = Camera::main();
  return cam.get();
}

Vector3 Utils::ScreenToWorldPoint(Vector3 point) {
  Camera* camera = CamOrLog();
  if (!camera) return {};
  Vector3 world = camera->ScreenToWorldPoint(point);
  // The depth is overwritten, not projected: x and y stay as the camera gave them.
  world.z = 0;
  return world;
}

Ray Utils::ScreenPointToRay(Vector3 point) {
  Camera* camera = CamOrLog();
  return camera ? camera->ScreenPointToRay(point) : Ray{};
}

Vector3 Utils::WorldToScreenPoint(Vector3 point) {
  Camera* camera = CamOrLog();
  return camera ? camera->WorldToScreenPoint(point) : Vector3{};
}

Vector2 Utils::GetCameraSizeInWorldSpace() {
  Camera* camera = CamOrLog();
  if (!camera || !camera->orthographic) return {};
  // Viewport (0, 0) and (1, 1) are opposite corners, so their difference is the view's extent.
  // Depth 0 serves for both because an orthographic view is equally large at every distance.
  const Vector3 size = camera->ViewportToWorldPoint({1, 1, 0}) - camera->ViewportToWorldPoint({0, 0, 0});
  return size.xy();
}

}  // namespace Ostrel
