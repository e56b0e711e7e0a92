// The key of a control, shown in its corner while the keyboard is what the player last used ("1" on
// the first variant, "⏎" on the way on, "Esc" on a close control), in the colour of its label.
#pragma once

#include "platform/engine/GameObject.h"
#include "platform/engine/Notification.h"
#include "platform/ui/Text.h"

class KeyHint : public Component {
 public:
  COMPONENT_CLONE(KeyHint)

  Ref<Text> hint;

  // Adds the hint's label to the control's object and the component that shows it.
  static KeyHint* Attach(GameObject* control);

  void RemapReferences(const ObjectRemap& remap) override { remap.Map(hint); }

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void Show(bool keyboardInUse);

  Subscription keyboardUse_;
};
