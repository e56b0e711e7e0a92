// Sizes its own rectangle from a target rectangle every frame, after all per-frame updates, with a
// mode per axis: untouched, the target's size, or the target's size plus offsets with a minimum.
#pragma once

#include "platform/ui/RectTransform.h"

namespace Ostrel {

enum class FitMode { Unconstrained = 0, PrefferedSize = 1, WithOffsets = 2 };

class ChildContentFitter : public Component {
 public:
  COMPONENT_CLONE(ChildContentFitter)
  void RemapReferences(const ObjectRemap& remap) override {
    remap.Map(target);
    remap.Map(my);
  }

  Ref<RectTransform> target;

  FitMode Horizontal = FitMode::Unconstrained;
  float left = 0;
  float right = 0;
  float minWidth = 0;

  FitMode Vertical = FitMode::Unconstrained;
  float top = 0;
  float bottom = 0;
  float minHeight = 0;

  Ref<RectTransform> my;  // own rectangle, found on first use

  void Fit();

 protected:
  void LateUpdate() override { Fit(); }
};

}  // namespace Ostrel
