/*
 * Sets the target's active flag from an integer, then plays its animator's enable state.
 */
#include "turn/DialogInvoke.h"

#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorStates.h"

void DialogInvoke::SetTargetActive(int active) {
  if (!target) return;
  target->SetActive(active == 1);
  if (auto* animator = target->GetComponent<Animator>()) animator->Play(AnimatorState::ENABLE);
}
