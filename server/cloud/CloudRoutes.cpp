/*
 * Translates HTTP requests into calls on the cloud store and its answers into JSON. Sign-in runs
 * as a chain: a device id is traded for a player id and a code, the code for an ID token and a
 * refresh token, and the ID token then opens the user's save node. Handlers check the shape and
 * size of their input before handing it to the store, and Guarded turns what they throw into an
 * error reply. Handlers hold the store by reference and keep no state of their own between
 * requests.
 */
#include "server/cloud/CloudRoutes.h"

#include <httplib.h>

#include <exception>
#include <nlohmann/json.hpp>
#include <utility>

#include "platform/json/OutsideJson.h"
#include "server/storage/StorageError.h"

namespace {

using nlohmann::json;
using nlohmann::ordered_json;

// The server reads route patterns as regular expressions, so a prefix has to be escaped to match
// literally: "/v1.0" becomes "/v1\.0" and no longer matches "/v1x0".
std::string EscapeRegex(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (std::string_view(".^$|()[]{}*+?\\").find(c) != std::string_view::npos) out += '\\';
    out += c;
  }
  return out;
}

void Reply(httplib::Response& response, int status, const std::string& body) {
  response.status = status;
  response.set_content(body, "application/json; charset=utf-8");
}

// The database's own error shape: {"error": "..."}.
void DatabaseError(httplib::Response& response, int status, const std::string& message) {
  Reply(response, status, json{{"error", message}}.dump());
}

// The sign-in services' error shape: {"error": {"code": 400, "message": "..."}}.
void ServiceError(httplib::Response& response, int status, const std::string& message) {
  Reply(response, status, json{{"error", {{"code", status}, {"message", message}}}}.dump());
}

// Runs a handler. A store that cannot be reached now is a 503 (retried by the client, nothing lost);
// any other failure a 500. Neither names a secret.
template <class Handler>
auto Guarded(Handler handler, void (*error)(httplib::Response&, int, const std::string&)) {
  // Handler and error writer are captured by value because the returned function is kept by the
  // server long after the registering call has ended. The writer is a parameter so that each route
  // group answers failures in its own shape.
  return [handler = std::move(handler), error](const httplib::Request& request, httplib::Response& response) {
    try {
      handler(request, response);
    } catch (const StorageError&) {
      error(response, 503, "Service unavailable; try again");
    } catch (const std::exception&) {
      // The reply is fixed text; the exception's own message is not passed on to the client.
      error(response, 500, "Internal error");
    }
  };
}

// Accepts 8 to 128 ASCII letters, digits, dashes and underscores, so a UUID of 36 characters
// passes. The ranges are written out so that the result does not depend on the locale.
bool IsDeviceId(const std::string& id) {
  if (id.size() < 8 || id.size() > 128) return false;
  for (const char c : id) {
    const bool plain =
        (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    if (!plain) return false;
  }
  return true;
}

// The one string member of a JSON object body, or empty.
std::string StringMember(const std::string& body, const char* name) {
  const auto parsed = OutsideJson::Parse(body);
  // The order matters: the value is const, and reading a member that is not there from a const
  // JSON object is undefined. A body that is no object, a missing member and a member of another
  // type all give an empty string, which callers treat as missing.
  if (!parsed.is_object() || !parsed.contains(name) || !parsed[name].is_string()) return {};
  return parsed[name].get<std::string>();
}

}  // namespace

bool CloudRoutes::IsNodePath(const std::string& path) {
  if (path.empty() || path.size() > 768 || path.front() == '/' || path.back() == '/') return false;
  // True while the current segment has no character yet. In "Saves//x" the second slash finds it
  // still true and the path is refused.
  bool segmentEmpty = true;
  for (const char c : path) {
    // Bytes of UTF-8 text above 0x7F would be negative in a signed char and fall below 0x20, so
    // names outside ASCII would be taken for control characters.
    const auto u = static_cast<unsigned char>(c);
    if (c == '/') {
      if (segmentEmpty) return false;
      segmentEmpty = true;
      continue;
    }
    if (u < 0x20 || u == 0x7F || c == '.' || c == '$' || c == '#' || c == '[' || c == ']') return false;
    segmentEmpty = false;
  }
  return !segmentEmpty;
}

void CloudRoutes::AddSaveNodeRoutes(httplib::Server& server, CloudStore& store, DatabaseOptions options) {
  // The captured group is the node: "/cloud/db/Saves/ab12.json" gives "Saves/ab12". The group is
  // greedy, so "a.json.json" gives "a.json", which IsNodePath then refuses for its dot.
  const std::string pattern = EscapeRegex(options.prefix) + R"(/(.+)\.json)";

  // The user whose token came with the request may touch this node; otherwise the answer is written.
  auto permitted = [&store, options](const httplib::Request& request, httplib::Response& response,
                                     const std::string& node) {
    const std::string token = request.get_param_value("auth");
    if (token.empty()) {
      DatabaseError(response, 401, "Permission denied");
      return false;
    }
    const auto user = store.UserOfToken(token);
    if (!user) {
      DatabaseError(response, 401, "Auth token is expired or not valid");
      return false;
    }
    // The comparison is exact, so a user reaches the one node "Saves/" plus the user id, not a
    // path below it such as "Saves/ab12/slot".
    if (node != "Saves/" + *user && !(options.developmentMode && node == "Saves/dev")) {
      DatabaseError(response, 401, "Permission denied");
      return false;
    }
    return true;
  };

  server.Get(pattern, Guarded(
                          [&store, permitted](const httplib::Request& request, httplib::Response& response) {
                            const std::string node = request.matches[1];
                            if (!IsNodePath(node)) return DatabaseError(response, 400, "Invalid path");
                            if (!permitted(request, response, node)) return;
                            // A node that does not exist is no error: it is answered with 200 and
                            // the JSON value null, as the realtime database does.
                            Reply(response, 200, store.ReadNode(node).value_or("null"));
                          },
                          DatabaseError));

  server.Put(pattern, Guarded(
                          [&store, permitted, options](const httplib::Request& request, httplib::Response& response) {
                            const std::string node = request.matches[1];
                            if (!IsNodePath(node)) return DatabaseError(response, 400, "Invalid path");
                            if (!permitted(request, response, node)) return;
                            // Checked before parsing, so an oversized body costs no parse; a body
                            // of exactly maxBody bytes is still accepted.
                            if (request.body.size() > options.maxBody) {
                              return DatabaseError(response, 413, "Payload too large");
                            }
                            // Bounded nesting keeps the writer below from recursing out of the stack.
                            const auto value = OutsideJson::ParseOrdered(request.body, {options.maxBody});
                            if (value.is_discarded()) {
                              return DatabaseError(response, 400,
                                                   "Invalid data; couldn't parse JSON object, array, or value.");
                            }
                            // The value is written out again rather than stored as received, which
                            // drops outer whitespace: a body of " null " reaches the store as
                            // "null". The ordered parse keeps the members in the order sent, and
                            // the client gets back the same text that was stored.
                            const std::string text = value.dump();
                            store.WriteNode(node, text);
                            Reply(response, 200, text);
                          },
                          DatabaseError));
}

// Registers the two ways to a session: a one-time code for a first sign-in, and a refresh token
// later on. Both refuse a value that is empty or longer than 512 bytes before asking the store.
void CloudRoutes::AddSignInRoutes(httplib::Server& server, CloudStore& store, const std::string& prefix) {
  server.Post(prefix + "/v1/accounts:signInWithServerAuthCode",
              Guarded(
                  [&store](const httplib::Request& request, httplib::Response& response) {
                    const std::string code = StringMember(request.body, "serverAuthCode");
                    if (code.empty() || code.size() > 512) return ServiceError(response, 400, "INVALID_REQUEST");
                    const auto session = store.ExchangeAuthCode(code);
                    if (!session) return ServiceError(response, 400, "INVALID_SERVER_AUTH_CODE");
                    Reply(response, 200,
                          json{{"localId", session->userId},
                               {"idToken", session->idToken},
                               {"refreshToken", session->refreshToken},
                               {"expiresIn", std::to_string(session->expiresIn)}}
                              .dump());
                  },
                  ServiceError));

  // The secure-token exchange: a form body (or JSON, which the real service takes too), answered in its
  // own snake_case shape.
  server.Post(prefix + "/v1/token",
              Guarded(
                  [&store](const httplib::Request& request, httplib::Response& response) {
                    // Tested by prefix because the header may go on with parameters such as ";
                    // charset=UTF-8".
                    const bool form =
                        request.get_header_value("Content-Type").starts_with("application/x-www-form-urlencoded");
                    // Reads one field from whichever body was sent, so the checks below are the
                    // same for both. It captures by reference and is used only within this
                    // request.
                    const auto field = [&](const char* name) {
                      return form ? request.get_param_value(name) : StringMember(request.body, name);
                    };
                    if (field("grant_type") != "refresh_token")
                      return ServiceError(response, 400, "INVALID_GRANT_TYPE");
                    const std::string refreshToken = field("refresh_token");
                    if (refreshToken.empty() || refreshToken.size() > 512) {
                      return ServiceError(response, 400, "MISSING_REFRESH_TOKEN");
                    }
                    const auto session = store.Refresh(refreshToken);
                    if (!session) return ServiceError(response, 400, "INVALID_REFRESH_TOKEN");
                    Reply(response, 200,
                          json{{"id_token", session->idToken},
                               {"refresh_token", session->refreshToken},
                               {"expires_in", std::to_string(session->expiresIn)},
                               {"token_type", "Bearer"},
                               {"user_id", session->userId}}
                              .dump());
                  },
                  ServiceError));
}

// The start of the sign-in chain: the serverAuthCode returned here is what the client posts to the
// signInWithServerAuthCode route.
void CloudRoutes::AddGameServiceRoutes(httplib::Server& server, CloudStore& store, const std::string& prefix) {
  server.Post(
      prefix + "/games/v1/signin",
      Guarded(
          [&store](const httplib::Request& request, httplib::Response& response) {
            const std::string device = StringMember(request.body, "deviceId");
            if (!IsDeviceId(device)) return ServiceError(response, 400, "INVALID_DEVICE");
            const auto signIn = store.SignInDevice(device);
            Reply(response, 200, json{{"playerId", signIn.playerId}, {"serverAuthCode", signIn.serverAuthCode}}.dump());
          },
          ServiceError));
}

// Has to stay equal to the path AddSignInRoutes registers under kSignInPrefix, here
// "/cloud/auth/v1/token"; change both together.
std::string CloudRoutes::TokenPath() { return std::string(kSignInPrefix) + "/v1/token"; }

void CloudRoutes::AddAll(httplib::Server& server, CloudStore& store, bool developmentMode) {
  // maxBody is left out and keeps its default of 1 << 20, or 1048576 bytes.
  AddSaveNodeRoutes(server, store, {kDatabasePrefix, developmentMode});
  AddSignInRoutes(server, store, kSignInPrefix);
  AddGameServiceRoutes(server, store, kGameServicePrefix);
}
