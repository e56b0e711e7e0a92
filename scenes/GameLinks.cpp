#include "scenes/GameLinks.h"

#include "meta/MetaLinks.h"
#include "save/SaveLinks.h"
#include "startup/StartupLinks.h"
#include "turn/TurnLinks.h"

void LinkGame() {
  // Lowest first, in the order of the layers.
  LinkSave();
  LinkStartup();
  LinkTurn();
  LinkMeta();
}
