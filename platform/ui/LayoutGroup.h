// Lays out the active children of its object in a row (HorizontalLayoutGroup) or a column
// (VerticalLayoutGroup), in sibling order, inside its padding, each child's size taken from its
// layout sizes when the group controls it, spare room shared out when the group force-expands.
// Layout runs in LateUpdate, or at once with LayoutNow (see LayoutRebuilder).
#pragma once

#include "platform/ui/Geometry.h"
#include "platform/ui/LayoutElement.h"
#include "platform/ui/LayoutInputs.h"
#include "platform/ui/RectTransform.h"

struct RectOffset {
  float left = 0;
  float right = 0;
  float top = 0;
  float bottom = 0;
  float horizontal() const { return left + right; }
  float vertical() const { return top + bottom; }
};

class LayoutGroup : public Component, public ILayoutElement {
 public:
  RectOffset padding;
  float spacing = 0;
  TextAnchor childAlignment = TextAnchor::UpperLeft;
  bool childControlWidth = true;
  bool childControlHeight = true;
  bool childForceExpandWidth = true;
  bool childForceExpandHeight = true;

  // Lays out this group's branch now (this group, the groups and fitters below it).
  void LayoutNow();
  // Places the children along one axis (0 horizontal, 1 vertical); the rebuilder calls it.
  void SetLayoutAlong(int axis);

  // The children that take part, in order.
  std::vector<RectTransform*> LayoutChildren() const;

  float minWidth() const override { return Total(0, false); }
  float minHeight() const override { return Total(1, false); }
  float preferredWidth() const override { return Total(0, true); }
  float preferredHeight() const override { return Total(1, true); }

 protected:
  explicit LayoutGroup(bool vertical) : vertical_(vertical) {}
  LayoutGroup(const LayoutGroup&) = default;
  void LateUpdate() override;

 private:
  float Total(int axis, bool preferred) const;
  float ChildSize(const RectTransform* child, int axis, bool preferred) const;
  bool Controls(int axis) const { return axis == 0 ? childControlWidth : childControlHeight; }
  bool Expands(int axis) const { return axis == 0 ? childForceExpandWidth : childForceExpandHeight; }
  bool vertical_;
  LayoutMemo layoutMemo_;
};

class HorizontalLayoutGroup : public LayoutGroup {
 public:
  HorizontalLayoutGroup() : LayoutGroup(false) {}
  COMPONENT_CLONE(HorizontalLayoutGroup)
};

class VerticalLayoutGroup : public LayoutGroup {
 public:
  VerticalLayoutGroup() : LayoutGroup(true) {}
  COMPONENT_CLONE(VerticalLayoutGroup)
};
