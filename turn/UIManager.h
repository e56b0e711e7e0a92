// Fills the player's and the cellmate's cards together when the character file opens.
#pragma once

#include "platform/engine/Object.h"
#include "turn/Profile.h"

class UIManager : public Component {
 public:
  COMPONENT_CLONE(UIManager)

  Ref<Profile> my;
  Ref<Profile> cm;

  void SetUpFile();

  void RemapReferences(const ObjectRemap& remap) override;
};
