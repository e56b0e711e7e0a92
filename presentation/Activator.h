// Shows or hides its own object; animation events and buttons call it.
#pragma once

#include "platform/engine/Component.h"

class Activator : public Component {
 public:
  COMPONENT_CLONE(Activator)

  void Activate();
  void Disactivate();
};
