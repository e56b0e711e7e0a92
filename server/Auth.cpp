/*
 * Compares a request's Authorization header with the configured token; Check builds on Allows and
 * fills in the 401 reply on refusal.
 */
#include "server/Auth.h"

#include <httplib.h>

#include "platform/log/Log.h"
#include "server/HttpReply.h"
#include "server/storage/Secrets.h"

Auth::Auth(std::string token) : token_(std::move(token)) {
  if (!token_.empty()) Log::RegisterSecret(token_);
}

bool Auth::Allows(const httplib::Request& request) const {
  const auto found = request.headers.find("Authorization");
  // With no token configured, every request is refused, even one whose header is empty.
  if (found == request.headers.end() || token_.empty()) return false;
  return Secrets::Same(found->second, token_);
}

bool Auth::Check(const httplib::Request& request, httplib::Response& response) const {
  if (Allows(request)) return true;
  HttpReply::Error(response, 401, "missing or wrong Authorization token");
  return false;
}
