#include "server/storage/DatabaseUrl.h"

#include <string_view>
#include <vector>

#include "platform/log/Log.h"

namespace {

constexpr std::string_view kSchemes[] = {"postgresql://", "postgres://"};

// Where the user information ("user:password") of the address is, if it has any.
struct UserInfo {
  std::size_t begin = 0;
  std::size_t end = 0;  // the '@'
  bool found = false;
};

UserInfo FindUserInfo(const std::string& url) {
  UserInfo info;
  for (const auto scheme : kSchemes) {
    if (url.starts_with(scheme)) info.begin = scheme.size();
  }
  if (info.begin == 0) return info;
  const std::size_t authorityEnd = url.find_first_of("/?", info.begin);
  const std::size_t at = url.rfind('@', authorityEnd == std::string::npos ? std::string::npos : authorityEnd);
  if (at == std::string::npos || at < info.begin) return info;
  info.end = at;
  info.found = true;
  return info;
}

std::string PercentDecoded(std::string_view text) {
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
      out += static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// The passwords the address holds: in its user information and in a "password" parameter.
std::vector<std::string> Passwords(const std::string& url) {
  std::vector<std::string> found;
  if (const UserInfo info = FindUserInfo(url); info.found) {
    const std::string_view user(url.data() + info.begin, info.end - info.begin);
    if (const auto colon = user.find(':'); colon != std::string_view::npos) found.emplace_back(user.substr(colon + 1));
  }
  const std::size_t query = url.find('?');
  if (query != std::string::npos) {
    std::string_view rest(url.data() + query + 1, url.size() - query - 1);
    while (!rest.empty()) {
      const std::size_t amp = rest.find('&');
      const std::string_view pair = rest.substr(0, amp);
      if (pair.starts_with("password=")) found.emplace_back(pair.substr(9));
      rest = amp == std::string_view::npos ? std::string_view() : rest.substr(amp + 1);
    }
  }
  return found;
}

bool HasParameter(const std::string& url, std::string_view name) {
  const std::size_t query = url.find('?');
  if (query == std::string::npos) return false;
  const std::string key = std::string(name) + "=";
  for (std::size_t at = query; at != std::string::npos; at = url.find('&', at + 1)) {
    if (url.compare(at + 1, key.size(), key) == 0) return true;
  }
  return false;
}

}  // namespace

namespace DatabaseUrl {

bool IsPostgres(const std::string& url) {
  for (const auto scheme : kSchemes) {
    if (url.starts_with(scheme)) return true;
  }
  return false;
}

std::string ForConnecting(const std::string& url) {
  std::string out = url;
  // A database that does not answer costs a request three seconds at most, not the system's minutes.
  for (const auto& [name, value] : {std::pair<std::string_view, std::string_view>{"connect_timeout", "3"},
                                    {"application_name", "morvane-server"}}) {
    if (HasParameter(out, name)) continue;
    out += out.find('?') == std::string::npos ? '?' : '&';
    out += name;
    out += '=';
    out += value;
  }
  return out;
}

std::string Redacted(const std::string& url) {
  std::string out = url;
  if (const UserInfo info = FindUserInfo(url); info.found) {
    const std::size_t colon = url.find(':', info.begin);
    if (colon != std::string::npos && colon < info.end) out.replace(colon + 1, info.end - colon - 1, "***");
  }
  for (const std::string& password : Passwords(out)) {
    if (password == "***") continue;
    const std::string pair = "password=" + password;
    if (const auto at = out.find(pair); at != std::string::npos) out.replace(at, pair.size(), "password=***");
  }
  return out;
}

void RegisterSecrets(const std::string& url) {
  for (const std::string& password : Passwords(url)) {
    if (password.empty()) continue;
    Log::RegisterSecret(password);
    if (const std::string decoded = PercentDecoded(password); decoded != password) Log::RegisterSecret(decoded);
  }
}

}  // namespace DatabaseUrl
