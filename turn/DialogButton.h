// One answer button of the variant window: the variant's localized name and the icon of the figure
// the variant depends on, when there is one.
#pragma once

#include <string>

#include "platform/anim/Animator.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

class DialogButton : public Component {
 public:
  COMPONENT_CLONE(DialogButton)

  Ref<::Text> label;
  Ref<Image> icon;
  Ref<Animator> animator;

  // The label shows the localized key; the icon is the sprite "Icons/" + depStat, off without one.
  void SetUp(const std::string& key, const std::string& depStat);

  void RemapReferences(const ObjectRemap& remap) override;
};
