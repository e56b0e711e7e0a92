/*
 * Keeps one instance per run and moves the pop-up only when the online flag changes.
 */
#include "story/client/InternetConnectionCheck.h"

void InternetConnectionCheck::Awake() {
  if (initialized()) {
    Object::Destroy(gameObject());
    return;
  }
  initialized() = true;
  registered_ = true;
  GameObject::DontDestroyOnLoad(gameObject());
}

void InternetConnectionCheck::OnDestroy() {
  // A duplicate destroyed in Awake never registered, so its end must not reset the flags of the
  // instance that stays.
  if (!registered_) return;
  initialized() = false;
  hasInternet() = true;
}

void InternetConnectionCheck::InternetStatusUpdate(bool status) {
  bool& online = hasInternet();
  if (status && !online && popUp) popUp->SetActive(false);
  if (!status && online && popUp) popUp->SetActive(true);
  online = status;
}
