// The prison yard's searchlight: it turns at `speed` towards one of its `targets` angles, the shorter
// way round, rests there for `waitingTime` seconds, then picks another target.
#pragma once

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

  // Draws a target other than the current one and sets the light turning towards it.
  void FindNewTarget();

 protected:
  void Start() override;
  void Update() override;

 private:
  void Arrive();
  float RandomTarget();

  // The rest on a target is timed on the scaled clock rather than by a routine, so a light switched
  // off while resting does not stay stuck once it is switched on again.
  bool resting_ = false;
  double restUntil_ = 0;
};
