// The sign-in of environments without the game service: nobody signs in, and the callback runs at once
// on the calling thread.
#pragma once

#include "save/IAuthenticator.h"

class FakeAuthenticator final : public IAuthenticator {
 public:
  void Authenticalte(const std::string& authCode, std::function<void()> callback) override;
};
