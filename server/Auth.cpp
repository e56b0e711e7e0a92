#include "server/Auth.h"

#include <httplib.h>

#include "platform/log/Log.h"
#include "server/HttpReply.h"

Auth::Auth(std::string token) : token_(std::move(token)) {
  if (!token_.empty()) Log::RegisterSecret(token_);
}

bool Auth::Allows(const httplib::Request& request) const {
  const auto found = request.headers.find("Authorization");
  if (found == request.headers.end() || token_.empty()) return false;
  const std::string& given = found->second;
  // Constant time over the configured token's length, so a guess learns nothing from timing.
  unsigned char difference = given.size() == token_.size() ? 0 : 1;
  for (std::size_t i = 0; i < token_.size(); ++i) {
    const char g = i < given.size() ? given[i] : '\0';
    difference |= static_cast<unsigned char>(g ^ token_[i]);
  }
  return difference == 0;
}

bool Auth::Check(const httplib::Request& request, httplib::Response& response) const {
  if (Allows(request)) return true;
  HttpReply::Error(response, 401, "missing or wrong Authorization token");
  return false;
}
