// The two-tab purchase folder of the variant choice and luck boost windows: the left tab (the
// character's things) and the right tab (the shop), with divider lines for a long scrolling list.
#pragma once

#include <memory>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/Image.h"

class FolderSwitch : public Component {
 public:
  COMPONENT_CLONE(FolderSwitch)
  void RemapReferences(const ObjectRemap& remap) override;

  Ref<Button> leftTab;
  Ref<Button> rightTab;
  Ref<GameObject> leftContent;
  Ref<GameObject> rightContent;
  std::shared_ptr<Sprite> left;
  std::shared_ptr<Sprite> right;
  std::vector<Ref<GameObject>> lines;

  // Opens the right tab when isRight, else the left one.
  void Activate(bool isRight);
};
