// The cloud sign-in service as the authenticator and the cloud database see it: a sign-in with the game
// service's server auth code, and the signed-in user with the ID token that goes with every database
// request. Completions may arrive on any thread, as a real cloud SDK's do.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct CloudUser {
  std::string userId;
  std::string idToken;  // a secret: registered with the log, never written to it; empty until fetched
};

struct SignInOutcome {
  enum class Status { Completed, Faulted, Canceled };
  Status status = Status::Faulted;
  std::string error;                     // the failure's message, empty when completed
  std::vector<std::string> innerErrors;  // the causes behind it, outermost first
};

class ICloudAuth {
 public:
  virtual ~ICloudAuth() = default;
  // The user of the last successful sign-in, if any. Callable from any thread.
  virtual std::optional<CloudUser> CurrentUser() const = 0;
  // `done` runs exactly once, on whichever thread the attempt ends.
  virtual void SignInWithServerAuthCode(std::string serverAuthCode, std::function<void(const SignInOutcome&)> done) = 0;

  // The ID token for a request: the one held while it is good for a while yet, else a fresh one, and a
  // fresh one whatever the held one's age when `forceRefresh` (the database refused it). `done` gets none,
  // and why, when nobody is signed in or no fresh token could be had. Called on the main thread.
  using TokenCallback = std::function<void(const std::optional<std::string>& idToken, const std::string& error)>;
  virtual void GetIdToken(bool forceRefresh, TokenCallback done);
};

// The default sign-in service of the run (the cloud app's "default auth"), created on first use.
class CloudAuth {
 public:
  static std::shared_ptr<ICloudAuth> DefaultInstance();
  // Replaces it (tests install a fake); null puts a fresh default back.
  static void Install(std::shared_ptr<ICloudAuth> auth);
};

// The sign-in exchange over HTTP, after the secure-token convention: the server auth code is posted to
// "{cloud.auth_url}/v1/accounts:signInWithServerAuthCode", whose answer names the user and carries an ID
// token, its lifetime and a refresh token; "{cloud.auth_url}/v1/token" exchanges the refresh token for a
// fresh ID token. The user and the refresh token are kept in the data folder ("cloud-session", readable
// by its owner only), so a restart is still signed in. Requests go out and answer on the main thread
// (the HTTP client's), so its completions arrive there.
class RestCloudAuth final : public ICloudAuth {
 public:
  static constexpr const char* kSessionFile = "cloud-session";

  std::optional<CloudUser> CurrentUser() const override;
  void SignInWithServerAuthCode(std::string serverAuthCode, std::function<void(const SignInOutcome&)> done) override;
  void GetIdToken(bool forceRefresh, TokenCallback done) override;

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_ = MakeShared();
  static std::shared_ptr<Shared> MakeShared();
};
