#include "presentation/BackShadowController.h"

// Empty on purpose: the animation event still calls it, and the shadow keeps its sibling place.
void BackShadowController::SetChildIndex() {}
