/*
 * Ignores the auth code; an empty callback is simply skipped.
 */
#include "save/FakeAuthenticator.h"

void FakeAuthenticator::Authenticalte(const std::string&, std::function<void()> callback) {
  if (callback) callback();
}
