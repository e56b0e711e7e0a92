// Signs the player in to the cloud with the game service's server auth code. The callback runs on the
// main thread once the attempt is over, whatever its outcome.
#pragma once

#include <functional>
#include <string>

class IAuthenticator {
 public:
  virtual ~IAuthenticator() = default;
  virtual void Authenticalte(const std::string& authCode, std::function<void()> callback) = 0;
};
