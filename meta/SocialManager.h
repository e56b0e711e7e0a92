// The game service as the loading scene meets it: the start-up sign-in (and through its server auth code
// the cloud sign-in), each step reported to the loading sequence on the main thread, the local save
// store when the service refuses, and the endless score posted to the leaderboard (its id is the
// setting "game_service.leaderboard.endless").
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/engine/Component.h"
#include "save/IAuthenticator.h"

class SocialManager : public Component {
 public:
  COMPONENT_CLONE(SocialManager)

  SocialManager() = default;
  SocialManager(const SocialManager&) : Component() {}
  ~SocialManager() override;

  // Makes the cloud authenticator; the cloud sign-in by default, a double in tests.
  static inline std::function<std::unique_ptr<IAuthenticator>()> authenticatorFactory;

  std::unique_ptr<IAuthenticator> authenticator;

  // Configures and activates the game-service client, then signs in; the result goes to `callback`.
  static void Authenticate(std::function<void(bool)> callback);
  static void ReportScore(std::int64_t score);
  static std::string LeaderboardId();

 protected:
  void Awake() override;

 private:
  void SignIn();
};
