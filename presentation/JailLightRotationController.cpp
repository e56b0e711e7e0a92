#include "presentation/JailLightRotationController.h"

#include <fmt/format.h>

#include <cmath>
#include <random>

#include "platform/engine/Engine.h"
#include "platform/engine/Run.h"
#include "platform/log/Log.h"

// The angles are drawn from the run's generator, so a seed replays the light's path.
float JailLightRotationController::RandomTarget() {
  std::uniform_int_distribution<size_t> pick(0, targets.size() - 1);
  return targets[pick(Run::Current().Random())];
}

void JailLightRotationController::Start() {
  rt = RectTransform::Ensure(gameObject());
  if (targets.empty()) {
    Log::Error(fmt::format("Searchlight \"{}\" has no target angles", name()));
    onTarget = true;
    return;
  }
  rt->Rotate(RandomTarget());
  Arrive();
}

void JailLightRotationController::Update() {
  if (!rt) return;
  if (onTarget) {
    if (resting_ && Time::time() >= restUntil_) {
      resting_ = false;
      FindNewTarget();
    }
    return;
  }
  const float z = rt->localEulerZ();
  const float d = target - z;
  const float sign = d >= 0 ? 1.0f : -1.0f;
  const float step = speed * Time::deltaTime();
  // Past half a turn the other way round is shorter.
  rt->Rotate(std::fabs(d) < 180 ? sign * step : -sign * step);
  const float newZ = rt->localEulerZ();
  if (std::fabs(newZ - target) < 3 || std::fabs(newZ - target + 360) < 3) Arrive();
}

void JailLightRotationController::Arrive() {
  onTarget = true;
  resting_ = true;
  restUntil_ = Time::time() + waitingTime;
}

void JailLightRotationController::FindNewTarget() {
  // Drawing among the angles that differ from the current target is drawing until one differs, without
  // the endless draw when none does.
  std::vector<float> others;
  for (const float angle : targets) {
    if (angle != target) others.push_back(angle);
  }
  if (others.empty()) {
    Log::Error(fmt::format("Searchlight \"{}\" needs at least two different target angles", name()));
    return;
  }
  std::uniform_int_distribution<size_t> pick(0, others.size() - 1);
  target = others[pick(Run::Current().Random())];
  onTarget = false;
}
