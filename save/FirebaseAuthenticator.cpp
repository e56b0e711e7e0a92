/*
 * Signs in through the cloud service and publishes the user id that DatabaseHandler::SaveNode
 * builds on. When the attempt ends with a current user, the id is stored and CheckNewUser is
 * queued for the main thread, where it looks for an existing save node before running the
 * callback; with no user the callback alone is queued.
 */
#include "save/FirebaseAuthenticator.h"

#include <utility>

#include "ostrel/MainThreadInvoker.h"
#include "platform/log/Log.h"
#include "save/DatabaseHandler.h"
#include "save/SaveManager.h"

namespace {

// On the main thread: a user without a save node is new to the cloud. A failed check sends nothing.
void CheckNewUser(std::function<void()> callback) {
  const auto database = DatabaseHandler::Database();
  if (!database) {
    if (callback) callback();
    return;
  }
  // SaveNode is read here, after the new id was stored, so it names this user's node (or the
  // shared development one).
  database->HasData(DatabaseHandler::SaveNode()).ContinueWith([callback = std::move(callback)](const Task<bool>& has) {
    if (!has.IsFaulted() && !has.Result()) {
      if (const auto& send = SaveManager::links().sendEvent) send("Game_Sign_Up");
    }
    // Runs after the event and also when the check faulted, so a failed read does not hold up the
    // caller.
    if (callback) callback();
  });
}

}  // namespace

FirebaseAuthenticator::FirebaseAuthenticator() : FirebaseAuthenticator(CloudAuth::DefaultInstance()) {}

FirebaseAuthenticator::FirebaseAuthenticator(std::shared_ptr<ICloudAuth> handle) : auth(std::move(handle)) {
  if (!auth) return;
  if (const auto user = auth->CurrentUser()) DatabaseHandler::userId() = user->userId;
}

void FirebaseAuthenticator::Authenticalte(const std::string& authCode, std::function<void()> callback) {
  Log::Info("Trying to autheticate to firebase");
  if (!auth) {
    Log::Error("Authentication to firebase faulted");
    MainThreadInvoker::InvokeInMainThread(std::move(callback));
    return;
  }
  // May run on any thread: it writes the id and hands the rest over.
  auth->SignInWithServerAuthCode(authCode,
                                 [handle = auth, callback = std::move(callback)](const SignInOutcome& outcome) {
                                   switch (outcome.status) {
                                     case SignInOutcome::Status::Canceled:
                                       Log::Info("Authentication to firebase canceled");
                                       break;
                                     case SignInOutcome::Status::Faulted:
                                       Log::Info("Authentication to firebase faulted");
                                       break;
                                     case SignInOutcome::Status::Completed:
                                       Log::Info("Authentication to firebase completed");
                                       break;
                                   }
                                   if (!outcome.error.empty()) Log::Error(outcome.error);
                                   for (const auto& inner : outcome.innerErrors) Log::Error(inner);

                                   // Decides by the current user, not by the status: a canceled or
                                   // faulted attempt still goes on as signed in if the service has
                                   // a user from before. The captured handle is used instead of
                                   // the member, so this does not need the authenticator to be
                                   // alive.
                                   if (const auto user = handle->CurrentUser()) {
                                     // Written before the hand-over, so the main thread goes on with the new id.
                                     DatabaseHandler::userId() = user->userId;
                                     MainThreadInvoker::InvokeInMainThread([callback] { CheckNewUser(callback); });
                                     return;
                                   }
                                   // The stored id is left as it was here.
                                   MainThreadInvoker::InvokeInMainThread([callback] {
                                     if (callback) callback();
                                   });
                                 });
}
