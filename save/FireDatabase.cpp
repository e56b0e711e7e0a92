/*
 * Turns save-node operations into HTTP requests whose callbacks complete the tasks handed out.
 * Writes pass through PostJson and reads through Read; both need a configured handle and a valid
 * node before SendWithToken attaches the ID token and sends. GetRawData goes through the typed
 * GetData, hence GetJson and Read, while HasData calls Read directly. Text is stored wrapped in a
 * Raw record, so PostDataRaw and GetRawData must keep using the same type.
 */
#include "save/FireDatabase.h"

#include <algorithm>
#include <utility>

#include "platform/log/Log.h"
#include "platform/services/Services.h"
#include "save/Raw.h"

namespace {

// Percent-encodes everything but the unreserved characters (and, in a path, the slash).
std::string Escape(std::string_view text, bool keepSlash) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    // A char may be signed, and a byte above 127 would then give a negative index into kHex. As
    // unsigned, 0xC3 gives 12 and 3, so "%C3".
    const auto c = static_cast<unsigned char>(ch);
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '_' || c == '.' || c == '~' || (keepSlash && c == '/');
    if (plain) {
      out += ch;
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::string Failure(const HttpResponse& response) {
  if (response.result == HttpResult::ConnectionError) return "cloud database unreachable: " + response.error;
  std::string text = "cloud database answered " + std::to_string(response.status);
  // The database explains itself as {"error": "..."}; a short body is worth showing, never the token.
  if (!response.body.empty() && response.body.size() < 300) text += ": " + response.body;
  return Log::Redact(text);
}

// Sends a request to the database with the user's ID token, refreshed first when it is about to expire;
// a 401 gets one fresh token and one more try, the same request again.
void SendWithToken(const std::shared_ptr<ICloudAuth>& auth, HttpRequest request, HttpCallback done) {
  // Takes the request by value, so the stored one keeps its bare URL and a second try does not
  // carry two auth parameters. Without a token the request still goes out, just unauthenticated.
  auto attempt = [](HttpRequest request, const std::optional<std::string>& token, HttpCallback then) {
    if (token) request.url += "?auth=" + Escape(*token, false);
    Services::Http().Send(std::move(request), std::move(then));
  };
  if (!auth) return attempt(std::move(request), std::nullopt, std::move(done));
  auth->GetIdToken(false, [auth, request, done, attempt](const std::optional<std::string>& token, const std::string&) {
    attempt(request, token, [auth, request, done, attempt](const HttpResponse& response) {
      if (response.status != 401) return done(response);
      Log::Info("The cloud database refused the ID token; renewing it");
      auth->GetIdToken(true,
                       [request, done, response, attempt](const std::optional<std::string>& fresh, const std::string&) {
                         // Without a new token the caller gets the first 401; with one, the second
                         // answer goes straight to `done`, so a repeated 401 cannot loop.
                         if (!fresh) return done(response);
                         attempt(request, fresh, done);
                       });
    });
  });
}

}  // namespace

FireDatabase::FireDatabase() {
  std::string url = Services::GetSettings().GetString("cloud.database_url");
  while (!url.empty() && url.back() == '/') url.pop_back();
  if (!url.empty()) fb = CloudDatabase{std::move(url), CloudAuth::DefaultInstance()};
}

bool FireDatabase::IsNode(std::string_view node) {
  // Runs while start <= size so that a trailing slash yields a last, empty segment. For "Saves/"
  // (size 6) the first segment ends at 5, start becomes 6 and the segment there is empty: refused.
  // For "Saves/dev" start ends at 10, past size 9: accepted.
  for (std::size_t start = 0; start <= node.size();) {
    const std::size_t end = std::min(node.find('/', start), node.size());
    const std::string_view segment = node.substr(start, end - start);
    if (segment.empty() || segment == "." || segment == "..") return false;
    start = end + 1;
  }
  return true;
}

// Callers must have checked fb, which is dereferenced here. "Saves/dev" becomes the database
// address plus "/Saves/dev.json".
std::optional<std::string> FireDatabase::NodeUrl(const std::string& node) const {
  if (!IsNode(node)) return std::nullopt;
  return fb->url + "/" + Escape(node, true) + ".json";
}

Task<> FireDatabase::PostJson(const std::string& endnode, const std::string& json) {
  if (!fb) return Task<>::FromError("no cloud database is configured (cloud.database_url)");
  const auto url = NodeUrl(endnode);
  if (!url) return Task<>::FromError("not a database node: \"" + endnode + "\"");
  Task<> result;
  HttpRequest request{HttpMethod::Put, *url, {{"Content-Type", "application/json"}}, json, kRequestTimeout};
  SendWithToken(fb->auth, std::move(request), [result, endnode](const HttpResponse& response) {
    if (!response.Ok()) return result.SetError(Failure(response));
    Log::Info("Posted data on " + endnode);
    result.SetResult({});
  });
  return result;
}

Task<> FireDatabase::PostDataRaw(const std::string& endnode, const std::string& data) {
  return PostData(endnode, Raw(data));
}

Task<std::optional<std::string>> FireDatabase::Read(const std::string& node) {
  using Answer = Task<std::optional<std::string>>;
  if (!fb) return Answer::FromError("no cloud database is configured (cloud.database_url)");
  const auto url = NodeUrl(node);
  if (!url) return Answer::FromError("not a database node: \"" + node + "\"");
  Answer result;
  HttpRequest request{HttpMethod::Get, *url, {}, {}, kRequestTimeout};
  SendWithToken(fb->auth, std::move(request), [result](const HttpResponse& response) {
    if (!response.Ok()) return result.SetError(Failure(response));
    // An empty node reads as JSON null.
    std::string_view body = response.body;
    while (!body.empty() && (body.back() == '\n' || body.back() == ' ' || body.back() == '\r')) body.remove_suffix(1);
    // The trimmed view serves this comparison; a value is passed on with its body untouched.
    if (body == "null") return result.SetResult(std::nullopt);
    result.SetResult(response.body);
  });
  return result;
}

Task<std::optional<std::string>> FireDatabase::GetJson(const std::string& endNode) {
  // Without a handle a typed or text read finds nothing, whereas HasData, which calls Read
  // directly, faults.
  if (!fb) return Task<std::optional<std::string>>::FromResult(std::nullopt);
  return Read(endNode);
}

Task<std::optional<std::string>> FireDatabase::GetRawData(const std::string& endNode) {
  Task<std::optional<std::string>> result;
  GetData<Raw>(endNode).ContinueWith([result](const Task<std::optional<Raw>>& read) {
    if (read.IsFaulted()) return result.SetError(read.Error());
    // Null both for an empty node and for a record that lacks its data.
    if (!read.Result() || !read.Result()->data) return result.SetResult(std::nullopt);
    result.SetResult(*read.Result()->data);
  });
  return result;
}

Task<bool> FireDatabase::HasData(const std::string& endNode) {
  Task<bool> result;
  // Fetches the whole node, and any value but null counts as data, even one that GetRawData could
  // not parse.
  Read(endNode).ContinueWith([result](const Task<std::optional<std::string>>& read) {
    if (read.IsFaulted()) return result.SetError(read.Error());
    result.SetResult(read.Result().has_value());
  });
  return result;
}
