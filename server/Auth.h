// The API token check: the "Authorization" header must carry the configured token verbatim (no
// scheme word). Compared in constant time; the token itself is never logged.
#pragma once

#include <string>

namespace httplib {
struct Request;
struct Response;
}  // namespace httplib

class Auth {
 public:
  explicit Auth(std::string token);

  bool Allows(const httplib::Request& request) const;
  // Answers 401 unless the request carries the token; true when it may go on.
  bool Check(const httplib::Request& request, httplib::Response& response) const;

 private:
  std::string token_;
};
