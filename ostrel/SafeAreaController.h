// Keeps a panel inside the screen's safe area (clear of notches and rounded corners) by anchoring it to
// that area; re-checks every frame and re-anchors only when the area changes.
#pragma once

#include "platform/ui/Geometry.h"
#include "platform/ui/RectTransform.h"

class SafeAreaController : public Component {
 public:
  COMPONENT_CLONE(SafeAreaController)
  void RemapReferences(const ObjectRemap& remap) override { remap.Map(Panel); }

  Ref<RectTransform> Panel;
  Rect LastSafeArea{0, 0, 0, 0};  // pixels

  void Refresh();
  static Rect GetSafeArea();
  void ApplySafeArea(Rect r);

 protected:
  void Awake() override;
  void Update() override { Refresh(); }
};
