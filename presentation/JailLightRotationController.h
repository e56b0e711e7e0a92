// The prison yard's searchlight: it turns at `speed` towards one of its `targets` angles, the shorter
// way round, rests there for `waitingTime` seconds, then picks another target.
#pragma once

#include <random>
#include <vector>

#include "platform/ui/RectTransform.h"

class JailLightRotationController : public Component {
 public:
  COMPONENT_CLONE(JailLightRotationController)
  void RemapReferences(const ObjectRemap& remap) override { remap.Map(rt); }

  std::vector<float> targets;  // degrees; at least two different angles
  float speed = 30;            // degrees per second
  float waitingTime = 2;       // seconds
  float target = 0;            // degrees
  Ref<RectTransform> rt;
  bool onTarget = false;

  void FindNewTarget();

 protected:
  void Start() override;
  void Update() override;

 private:
  Routine WaitThenFindNewTarget();
  void Arrive();
  float RandomTarget();

  std::mt19937 random_{std::random_device{}()};
};
