/*
 * Fills both cards, passing true for the cellmate's; unset ones are skipped.
 */
#include "turn/UIManager.h"

void UIManager::SetUpFile() {
  if (my) my->SetUp(false);
  if (cm) cm->SetUp(true);
}

void UIManager::RemapReferences(const ObjectRemap& remap) {
  remap.Map(my);
  remap.Map(cm);
}
