// Scene-wired actions that an animation's events run by index; an index without an action does nothing.
#pragma once

#include <functional>
#include <vector>

#include "platform/engine/Component.h"

namespace Ostrel {

class AnimationAction : public Component {
 public:
  COMPONENT_CLONE(AnimationAction)

  std::vector<std::function<void()>> actions;  // an empty entry is an unset one

  void Action(int i);
};

}  // namespace Ostrel
