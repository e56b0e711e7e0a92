// Sizes its own rectangle to what its content asks for (its text, its layout group), per axis.
// Runs in LateUpdate like the layout groups, or at once through LayoutRebuilder.
#pragma once

#include "platform/ui/LayoutInputs.h"
#include "platform/ui/RectTransform.h"

class ContentSizeFitter : public Component {
 public:
  enum class FitMode { Unconstrained, MinSize, PreferredSize };

  COMPONENT_CLONE(ContentSizeFitter)

  FitMode horizontalFit = FitMode::Unconstrained;
  FitMode verticalFit = FitMode::Unconstrained;

  void SetLayoutAlong(int axis);

 protected:
  void LateUpdate() override;

 private:
  LayoutMemo layoutMemo_;
};

// Lays out a branch at once: widths first from the top down (fitters, then groups), then heights,
// so that wrapped texts measure their height at their final width.
struct LayoutRebuilder {
  static void ForceRebuildLayoutImmediate(RectTransform* root);
  // True when no group or fitter above `object` drives its layout.
  static bool IsLayoutRoot(const GameObject* object);
  // For LateUpdate: rebuilds the branch of `controller`'s object when it is a layout root, once per
  // object however many controllers it has, and not while the branch is as a rebuild that changed
  // nothing left it (`memo`, the controller's own, keeps that).
  static void RunIfRoot(const Component* controller, LayoutMemo& memo);
};
