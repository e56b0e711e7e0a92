/*
 * Switches the component's own GameObject on or off through SetActive.
 */
#include "presentation/Activator.h"

#include "platform/engine/GameObject.h"

void Activator::Activate() { gameObject()->SetActive(true); }

void Activator::Disactivate() { gameObject()->SetActive(false); }
