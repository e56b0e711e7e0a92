// The cloud sign-in with the game service's credential. The sign-in service may finish on a worker thread;
// there only the user id is written, and everything that touches the game (the save-node check, the
// "Game_Sign_Up" event, the callback) is handed to the main thread.
#pragma once

#include <memory>

#include "save/CloudAuth.h"
#include "save/IAuthenticator.h"

class FirebaseAuthenticator final : public IAuthenticator {
 public:
  // Takes the default sign-in service; a user it remembers is known at once.
  FirebaseAuthenticator();
  explicit FirebaseAuthenticator(std::shared_ptr<ICloudAuth> handle);

  void Authenticalte(const std::string& authCode, std::function<void()> callback) override;

  std::shared_ptr<ICloudAuth> auth;
};
