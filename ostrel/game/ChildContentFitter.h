// Sizes a text panel around its content on request: the content's size plus the margins, never below
// the minimums. The typing windows and the letter screen call `Fit` once their text has changed.
#pragma once

#include "platform/ui/RectTransform.h"

class ChildContentFitter : public Component {
 public:
  COMPONENT_CLONE(ChildContentFitter)
  void RemapReferences(const ObjectRemap& remap) override { remap.Map(content); }

  Ref<RectTransform> content;
  float minWidth = 0;
  float minHeight = 0;
  float left = 0;
  float right = 0;
  float bottom = 0;
  float top = 0;

  void Fit();
};
