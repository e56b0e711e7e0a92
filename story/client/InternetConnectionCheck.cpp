#include "story/client/InternetConnectionCheck.h"

void InternetConnectionCheck::Awake() {
  if (initialized) {
    Object::Destroy(gameObject());
    return;
  }
  initialized = true;
  registered_ = true;
  GameObject::DontDestroyOnLoad(gameObject());
}

void InternetConnectionCheck::OnDestroy() {
  if (!registered_) return;
  initialized = false;
  hasInternet = true;
}

void InternetConnectionCheck::InternetStatusUpdate(bool status) {
  if (status && !hasInternet && popUp) popUp->SetActive(false);
  if (!status && hasInternet && popUp) popUp->SetActive(true);
  hasInternet = status;
}
