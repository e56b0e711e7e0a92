// Sizes that a widget asks of the layout groups and size fitters above it. Texts, images and
// layout groups report their own; a LayoutElement component overrides them where it sets a value.
// Among a widget's elements the highest `layoutPriority` with a value (>= 0) wins.
#pragma once

#include "platform/engine/GameObject.h"

class RectTransform;

class ILayoutElement {
 public:
  virtual ~ILayoutElement() = default;
  // Negative: no opinion.
  virtual float minWidth() const { return -1; }
  virtual float minHeight() const { return -1; }
  virtual float preferredWidth() const { return -1; }
  virtual float preferredHeight() const { return -1; }
  virtual float flexibleWidth() const { return -1; }
  virtual float flexibleHeight() const { return -1; }
  virtual int layoutPriority() const { return 0; }
};

class LayoutElement : public Component, public ILayoutElement {
 public:
  COMPONENT_CLONE(LayoutElement)

  // A layout group leaves an ignored child where it is.
  bool ignoreLayout = false;
  float minWidthValue = -1;
  float minHeightValue = -1;
  float preferredWidthValue = -1;
  float preferredHeightValue = -1;
  float flexibleWidthValue = -1;
  float flexibleHeightValue = -1;
  int priority = 1;

  float minWidth() const override { return minWidthValue; }
  float minHeight() const override { return minHeightValue; }
  float preferredWidth() const override { return preferredWidthValue; }
  float preferredHeight() const override { return preferredHeightValue; }
  float flexibleWidth() const override { return flexibleWidthValue; }
  float flexibleHeight() const override { return flexibleHeightValue; }
  int layoutPriority() const override { return priority; }
};

// Reads the layout sizes of a widget from its enabled elements (0 when none speaks).
struct LayoutUtility {
  static float GetMinSize(const RectTransform* rect, int axis);
  // At least the minimum size.
  static float GetPreferredSize(const RectTransform* rect, int axis);
  static float GetFlexibleSize(const RectTransform* rect, int axis);
  // Whether a layout group should leave this child alone.
  static bool IgnoresLayout(const RectTransform* rect);
};
