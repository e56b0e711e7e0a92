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
  std::mutex mutex;
  std::shared_ptr<ICloudAuth> auth;
};

constexpr std::chrono::seconds kSignInTimeout{20};

// The message of an error answer: {"error": {"message": "..."}} as the exchange sends it, else the status.
std::string AnswerError(const HttpResponse& response) {
  if (response.result == HttpResult::ConnectionError) return response.error;
  const auto body = OutsideJson::Parse(response.body);
  if (body.is_object() && body.contains("error")) {
    const auto& error = body["error"];
    if (error.is_object() && error.contains("message") && error["message"].is_string()) {
      return error["message"].get<std::string>();
    }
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

struct RestCloudAuth::Shared {
  mutable std::mutex mutex;
  std::optional<CloudUser> user;
};

std::shared_ptr<RestCloudAuth::Shared> RestCloudAuth::MakeShared() { return std::make_shared<Shared>(); }

std::optional<CloudUser> RestCloudAuth::CurrentUser() const {
  const std::lock_guard lock(shared_->mutex);
  return shared_->user;
}

void RestCloudAuth::SignInWithServerAuthCode(std::string serverAuthCode,
                                             std::function<void(const SignInOutcome&)> done) {
  Log::RegisterSecret(serverAuthCode);
  const std::string base = Services::GetSettings().GetString("cloud.auth_url");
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
    if (!body.is_object() || !body.contains("localId") || !body["localId"].is_string() || !body.contains("idToken") ||
        !body["idToken"].is_string() || body["localId"].get<std::string>().empty()) {
      done({SignInOutcome::Status::Faulted, "the sign-in answer is not understood", {}});
      return;
    }
    CloudUser user{body["localId"].get<std::string>(), body["idToken"].get<std::string>()};
    Log::RegisterSecret(user.idToken);
    {
      const std::lock_guard lock(shared->mutex);
      shared->user = std::move(user);
    }
    done({SignInOutcome::Status::Completed, {}, {}});
  });
}
