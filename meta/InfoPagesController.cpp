/*
 * Opens the menu's one-time pages from the run's rating flag and two stored preferences, at the
 * start and again when a page closes, so that a page due by then still appears.
 */
#include "meta/InfoPagesController.h"

#include "meta/RatePageController.h"
#include "platform/engine/GameObject.h"
#include "platform/services/Services.h"
#include "save/SaveManager.h"

void InfoPagesController::CheckOtherPages() {
  IPrefs& prefs = Services::Prefs();
  if (RatePageController::showRate() && prefs.GetInt(RatePageController::rateKey, 0) == 0) {
    if (ratePage) ratePage->SetActive(true);
    // Dropped once used; otherwise ClosePage would reopen the page for a player who closed it
    // without rating.
    RatePageController::showRate() = false;
  }
  if (SaveManager::GameFinished() && prefs.GetInt(endlessInfoKey, 0) == 0) {
    if (endlessPage) endlessPage->SetActive(true);
    prefs.SetInt(endlessInfoKey, 1);
  }
}

void InfoPagesController::ClosePage() { CheckOtherPages(); }

void InfoPagesController::RemapReferences(const ObjectRemap& remap) {
  remap.Map(ratePage);
  remap.Map(endlessPage);
}
