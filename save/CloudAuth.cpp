/*
 * Signs the player in over HTTP and keeps an ID token ready for database requests. A sign-in
 * stores the user, the ID token and, when sent, a refresh token; GetIdToken hands out the held
 * token while it is fresh and otherwise exchanges the refresh token for a new one. Callers who ask
 * during an exchange queue up and are answered together. All of this state sits in one Shared
 * block behind a mutex, which is released before any completion runs. The user and refresh token
 * also go to a file, read back on first use.
 */
#include "save/CloudAuth.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <mutex>
#include <utility>

#include "platform/engine/Run.h"
#include "platform/json/OutsideJson.h"
#include "platform/log/Log.h"
#include "platform/services/Services.h"

namespace {

// The sign-in service of the run.
struct InstalledAuth {
  // Held while the service is looked up, so two threads asking first still get the same instance.
  std::mutex mutex;
  std::shared_ptr<ICloudAuth> auth;
};

constexpr std::chrono::seconds kSignInTimeout{20};

// The message of an error answer: {"error": {"message": "..."}} as the exchange sends it, else the status.
std::string AnswerError(const HttpResponse& response) {
  // No answer arrived, so there is no body to read, only the client's own error.
  if (response.result == HttpResult::ConnectionError) return response.error;
  const auto body = OutsideJson::Parse(response.body);
  if (body.is_object() && body.contains("error")) {
    const auto& error = body["error"];
    if (error.is_object() && error.contains("message") && error["message"].is_string()) {
      return error["message"].get<std::string>();
    }
    // Some servers send the error as a plain string, as in {"error": "invalid_grant"}.
    if (error.is_string()) return error.get<std::string>();
  }
  return "HTTP " + std::to_string(response.status);
}

}  // namespace

std::shared_ptr<ICloudAuth> CloudAuth::DefaultInstance() {
  InstalledAuth& installed = Run::Current().Get<InstalledAuth>();
  const std::lock_guard lock(installed.mutex);
  if (!installed.auth) installed.auth = std::make_shared<RestCloudAuth>();
  return installed.auth;
}

void CloudAuth::Install(std::shared_ptr<ICloudAuth> auth) {
  InstalledAuth& installed = Run::Current().Get<InstalledAuth>();
  const std::lock_guard lock(installed.mutex);
  installed.auth = std::move(auth);
}

// The fallback for a service that cannot refresh: it hands out the held token whatever its age and
// ignores the wish for a fresh one.
void ICloudAuth::GetIdToken(bool, TokenCallback done) {
  const auto user = CurrentUser();
  if (user && !user->idToken.empty()) return done(user->idToken, {});
  done(std::nullopt, "nobody is signed in to the cloud");
}

// The sign-in's state, owned jointly by the service and the HTTP callbacks on their way, so an
// answer that comes after the service is gone still has valid memory to write to. The mutex guards
// every other field.
struct RestCloudAuth::Shared {
  mutable std::mutex mutex;
  // Set by the first Load or by a sign-in; after that the file is not read again.
  bool loaded = false;
  std::optional<CloudUser> user;
  std::string refreshToken;
  // On the steady clock, so changing the device's time neither ages nor revives a token.
  std::chrono::steady_clock::time_point expiresAt{};
  std::chrono::milliseconds lifetime{0};
  // True while one exchange is on its way; it keeps a second from starting.
  bool refreshing = false;
  std::vector<TokenCallback> waiting;  // for the refresh in flight

  // The remembered sign-in of an earlier run, read on first use. Under the lock.
  void Load() {
    if (loaded) return;
    // Set before reading, so a missing or damaged file is tried, and warned about, only once.
    loaded = true;
    const auto text = Services::Files().ReadAllText(SessionPath());
    if (!text) return;
    const auto stored = OutsideJson::Parse(*text);
    if (!stored.is_object() || !stored.contains("localId") || !stored["localId"].is_string() ||
        !stored.contains("refreshToken") || !stored["refreshToken"].is_string()) {
      Log::Warning("The remembered cloud sign-in cannot be read; signing in again");
      return;
    }
    refreshToken = stored["refreshToken"].get<std::string>();
    if (refreshToken.empty()) return;
    Log::RegisterSecret(refreshToken);
    // The ID token is not stored, so it starts empty: the user counts as signed in, but the first
    // GetIdToken has to go through a refresh.
    user = CloudUser{stored["localId"].get<std::string>(), {}};
  }

  // Under the lock.
  void Remember() const {
    // Without a refresh token a later run could not renew anything, so the file goes and the next
    // start is signed out.
    if (!user || refreshToken.empty()) {
      Services::Files().Delete(SessionPath());
      return;
    }
    const std::string text = nlohmann::json{{"localId", user->userId}, {"refreshToken", refreshToken}}.dump();
    if (!Services::Files().WriteSecretText(SessionPath(), text)) Log::Error("The cloud sign-in could not be kept");
  }

  // A token good for a while yet: refreshed ahead of its expiry by a quarter of its life, at most a minute.
  bool Fresh() const {
    if (!user || user->idToken.empty()) return false;
    // A token of 3600 s gets the full 60 s margin and is renewed from 3540 s on; one of 120 s gets
    // 30 s and is renewed from 90 s on.
    const auto margin = std::min<std::chrono::milliseconds>(std::chrono::seconds(60), lifetime / 4);
    return std::chrono::steady_clock::now() + margin < expiresAt;
  }

  // Called under the lock, with the user already set: without one the token is not kept. The
  // lifetime is stored beside the expiry because Fresh sizes its margin by it.
  void TakeToken(std::string idToken, std::int64_t expiresIn) {
    Log::RegisterSecret(idToken);
    if (user) user->idToken = std::move(idToken);
    lifetime = std::chrono::seconds(std::max<std::int64_t>(expiresIn, 0));
    expiresAt = std::chrono::steady_clock::now() + lifetime;
  }

  static std::string SessionPath() { return Services::Paths().persistentDataPath() + "/" + kSessionFile; }
};

// Defined here because make_shared needs the complete type, which the header only declares.
std::shared_ptr<RestCloudAuth::Shared> RestCloudAuth::MakeShared() { return std::make_shared<Shared>(); }

namespace {

// "3600" as the exchange sends it, or a number; 0 when neither.
std::int64_t Seconds(const nlohmann::json& value) {
  if (value.is_number_integer()) return value.get<std::int64_t>();
  if (!value.is_string()) return 0;
  const std::string text = value.get<std::string>();
  // Digits only and at most 12 of them, so stoll can neither throw nor overflow; a sign, a blank
  // or a fraction gives 0.
  if (text.empty() || text.size() > 12 || text.find_first_not_of("0123456789") != std::string::npos) return 0;
  return std::stoll(text);
}

// Percent-encodes all but the unreserved characters, so a '+' or '&' in a token cannot be read as
// form syntax: "a/b+c" becomes "a%2Fb%2Bc".
std::string FormEscape(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char ch : text) {
    // Unsigned, since a negative char would index kHex out of range.
    const auto c = static_cast<unsigned char>(ch);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
        c == '.' || c == '~') {
      out += ch;
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

}  // namespace

std::optional<CloudUser> RestCloudAuth::CurrentUser() const {
  const std::lock_guard lock(shared_->mutex);
  shared_->Load();
  return shared_->user;
}

void RestCloudAuth::SignInWithServerAuthCode(std::string serverAuthCode,
                                             std::function<void(const SignInOutcome&)> done) {
  Log::RegisterSecret(serverAuthCode);
  const std::string base = Services::GetSettings().GetString("cloud.auth_url");
  // Nothing can be sent without an address, so the attempt ends here, before
  // SignInWithServerAuthCode returns.
  if (base.empty()) {
    done({SignInOutcome::Status::Faulted, "the sign-in address (cloud.auth_url) is not set", {}});
    return;
  }
  HttpRequest request;
  request.method = HttpMethod::Post;
  request.url = base + "/v1/accounts:signInWithServerAuthCode";
  request.headers = {{"Content-Type", "application/json"}};
  request.body = nlohmann::json{{"serverAuthCode", serverAuthCode}, {"returnSecureToken", true}}.dump();
  request.timeout = kSignInTimeout;
  Services::Http().Send(std::move(request), [shared = shared_, done = std::move(done)](const HttpResponse& response) {
    if (!response.Ok()) {
      done({SignInOutcome::Status::Faulted, "sign-in refused", {AnswerError(response)}});
      return;
    }
    const auto body = OutsideJson::Parse(response.body);
    // The user's id and the ID token are required, the id also not empty; a refresh token and a
    // lifetime are optional. The held sign-in is untouched until this check has passed.
    if (!body.is_object() || !body.contains("localId") || !body["localId"].is_string() || !body.contains("idToken") ||
        !body["idToken"].is_string() || body["localId"].get<std::string>().empty()) {
      done({SignInOutcome::Status::Faulted, "the sign-in answer is not understood", {}});
      return;
    }
    {
      const std::lock_guard lock(shared->mutex);
      // Keeps a later Load from replacing this user with the one in the file.
      shared->loaded = true;
      shared->user = CloudUser{body["localId"].get<std::string>(), {}};
      // The previous user's refresh token must not be paired with the new user. If the answer
      // brings none, this sign-in cannot be renewed once its ID token is no longer fresh.
      shared->refreshToken.clear();
      if (body.contains("refreshToken") && body["refreshToken"].is_string()) {
        shared->refreshToken = body["refreshToken"].get<std::string>();
        Log::RegisterSecret(shared->refreshToken);
      }
      // Without a lifetime the token is taken for the convention's hour.
      const std::int64_t expiresIn = body.contains("expiresIn") ? Seconds(body["expiresIn"]) : 0;
      shared->TakeToken(body["idToken"].get<std::string>(), expiresIn > 0 ? expiresIn : 3600);
      shared->Remember();
    }
    // Outside the lock: `done` may well ask for the user or a token, and the mutex is not
    // recursive.
    done({SignInOutcome::Status::Completed, {}, {}});
  });
}

// Ends in one of four ways: nobody signed in, a held token that is still fresh, no means to renew,
// or a place in the queue for an exchange. The first three answer at once, the last when the HTTP
// answer arrives.
void RestCloudAuth::GetIdToken(bool forceRefresh, TokenCallback done) {
  std::unique_lock lock(shared_->mutex);
  shared_->Load();
  if (!shared_->user) {
    lock.unlock();
    return done(std::nullopt, "nobody is signed in to the cloud");
  }
  if (!forceRefresh && shared_->Fresh()) {
    // Copied while locked, because the user may change as soon as the lock is released.
    const std::string token = shared_->user->idToken;
    lock.unlock();
    return done(token, {});
  }
  if (shared_->refreshToken.empty()) {
    lock.unlock();
    return done(std::nullopt, "the cloud sign-in has ended; it is renewed at the next sign-in");
  }
  // Queued before the check below, so this caller is answered whether it starts the exchange or
  // joins one.
  shared_->waiting.push_back(std::move(done));
  if (shared_->refreshing) return;  // the refresh on its way answers this caller too
  shared_->refreshing = true;
  // A copy for the request, which is built after the lock is released.
  const std::string refreshToken = shared_->refreshToken;
  lock.unlock();

  const std::string base = Services::GetSettings().GetString("cloud.auth_url");
  HttpRequest request;
  request.method = HttpMethod::Post;
  request.url = base + "/v1/token";
  request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
  request.body = "grant_type=refresh_token&refresh_token=" + FormEscape(refreshToken);
  request.timeout = kSignInTimeout;
  Services::Http().Send(std::move(request), [shared = shared_](const HttpResponse& response) {
    std::optional<std::string> token;
    std::string error;
    std::vector<TokenCallback> waiting;
    {
      const std::lock_guard lock(shared->mutex);
      shared->refreshing = false;
      // Emptied into a local list, with the flag already cleared, so a callback that asks for a
      // token again joins a new exchange and does not alter the list being walked.
      waiting.swap(shared->waiting);
      const auto body = response.Ok() ? OutsideJson::Parse(response.body) : nlohmann::json();
      if (response.Ok() && body.is_object() && body.contains("id_token") && body["id_token"].is_string() &&
          shared->user) {
        // The server may replace the refresh token with each use; the file is rewritten only when
        // it did.
        if (body.contains("refresh_token") && body["refresh_token"].is_string() &&
            body["refresh_token"].get<std::string>() != shared->refreshToken) {
          shared->refreshToken = body["refresh_token"].get<std::string>();
          Log::RegisterSecret(shared->refreshToken);
          shared->Remember();
        }
        const std::int64_t expiresIn = body.contains("expires_in") ? Seconds(body["expires_in"]) : 0;
        shared->TakeToken(body["id_token"].get<std::string>(), expiresIn > 0 ? expiresIn : 3600);
        token = shared->user->idToken;
      } else if (response.result == HttpResult::ProtocolError && response.status >= 400 && response.status < 500) {
        // Refused (revoked, or unknown): the sign-in is over until the player signs in again.
        error = "the cloud sign-in has ended (" + AnswerError(response) + ")";
        Log::Warning(error + "; saves stay on the device until the next sign-in");
        // The user stays known to CurrentUser for this run, but with both tokens gone GetIdToken
        // reports an ended sign-in. Remember then deletes the file, as there is no refresh token
        // to keep.
        if (shared->user) shared->user->idToken.clear();
        shared->refreshToken.clear();
        shared->Remember();
      } else {
        // No connection, a server error or an unreadable answer says nothing against the refresh
        // token, so it is kept and the next request for a token tries again.
        error = "the cloud sign-in could not be renewed (" +
                (response.Ok() ? std::string("the answer is not understood") : AnswerError(response)) + ")";
      }
    }
    // After the lock is released; every caller in the queue gets the same token or the same error.
    for (auto& callback : waiting) callback(token, error);
  });
}
