// The one-time pages of the menu: the rating request after a released character, and the introduction
// to the endless mode after the first finished game. Each shows at most once for its reason.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

class InfoPagesController : public Component {
 public:
  COMPONENT_CLONE(InfoPagesController)

  static constexpr const char* endlessInfoKey = "endlessPage";

  Ref<GameObject> ratePage;     // hidden at start
  Ref<GameObject> endlessPage;  // hidden at start

  void CheckOtherPages();
  // Bound to the pages' close controls.
  void ClosePage();

  void RemapReferences(const ObjectRemap& remap) override;

 protected:
  void Start() override { CheckOtherPages(); }
};
