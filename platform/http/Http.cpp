/*
 * Stateless helpers that give methods and results fixed names, sort status codes into result kinds
 * and cut a URL down to its path.
 */
#include "platform/http/Http.h"

std::string_view HttpMethodName(HttpMethod method) {
  switch (method) {
    case HttpMethod::Get:
      return "GET";
    case HttpMethod::Post:
      return "POST";
    case HttpMethod::Put:
      return "PUT";
    case HttpMethod::Delete:
      return "DELETE";
  }
  // Reached only by a value outside the enumerators, such as one cast from an integer.
  return "?";
}

std::string_view HttpResultName(HttpResult result) {
  switch (result) {
    case HttpResult::Success:
      return "Success";
    case HttpResult::ConnectionError:
      return "ConnectionError";
    case HttpResult::ProtocolError:
      return "ProtocolError";
  }
  return "?";
}

HttpResult HttpResultForStatus(long status) {
  if (status >= 200 && status <= 299) return HttpResult::Success;
  if (status == 0) return HttpResult::ConnectionError;
  return HttpResult::ProtocolError;
}

std::string UrlPathForLog(std::string_view url) {
  size_t start = url.find("://");
  start = start == std::string_view::npos ? 0 : start + 3;
  size_t path = url.find_first_of("/?#", start);
  if (path == std::string_view::npos || url[path] != '/') return "/";
  size_t end = url.find_first_of("?#", path);
  return std::string(url.substr(path, end == std::string_view::npos ? std::string_view::npos : end - path));
}
