/*
 * Sets an object's active state from an int; without a target it does nothing.
 */
#include "presentation/TargetActivator.h"

void TargetActivator::Activate(int x) {
  if (go) go->SetActive(x == 1);
}
