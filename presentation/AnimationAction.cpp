/*
 * Checks the index's range and tests the stored function, since calling an empty std::function
 * throws.
 */
#include "presentation/AnimationAction.h"

namespace Ostrel {

void AnimationAction::Action(int i) {
  if (i < 0 || static_cast<size_t>(i) >= actions.size()) return;
  if (const auto& action = actions[static_cast<size_t>(i)]) action();
}

}  // namespace Ostrel
