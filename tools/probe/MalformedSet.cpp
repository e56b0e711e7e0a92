#include "tools/probe/MalformedSet.h"

#include <cstdio>
#include <functional>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <set>
#include <vector>

namespace Probe {

namespace {

using nlohmann::json;

struct Case {
  std::string name;
  std::string request;
  std::set<int> expected;  // 0: the server may close without answering
};

std::string Request(const std::string& method, const std::string& path, const std::string& token,
                    const std::string& body = {}, const std::string& type = "application/json",
                    const std::string& extraHeaders = {}) {
  std::string text = method + " " + path + " HTTP/1.1\r\nHost: probe\r\nConnection: close\r\n";
  if (!token.empty()) text += "Authorization: " + token + "\r\n";
  if (!type.empty()) text += "Content-Type: " + type + "\r\n";
  if (!body.empty() || method == "POST" || method == "PUT")
    text += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  return text + extraHeaders + "\r\n" + body;
}

std::string Nested(std::size_t depth, bool objects) {
  if (!objects) return std::string(depth, '[') + std::string(depth, ']');
  std::string text;
  for (std::size_t i = 0; i < depth; ++i) text += R"({"a":)";
  return text + "1" + std::string(depth, '}');
}

// A state the server itself made, for the cases that post one with a field pushed out of bounds.
json FreshStateJson(const Target& target, const std::string& token) {
  const Answer answer = Exchange(target, Request("GET", "/players/createstate?crimeCategory=lite", token, {}, {}));
  const auto start = answer.text.find("\r\n\r\n");
  if (answer.status != 200 || start == std::string::npos) return json::object();
  const json data = json::parse(answer.text.substr(start + 4), nullptr, false);
  return data.is_object() && data.contains("data") && data["data"].is_object() ? data["data"] : json::object();
}

std::vector<Case> Cases(const Target& target, const std::string& token) {
  std::vector<Case> cases;
  const std::set<int> refused = {400};
  const std::set<int> refusedOrAbsent = {400, 401, 404};
  const json state = FreshStateJson(target, token);
  const std::string stateText = state.dump();

  // Nesting on every route that reads JSON (the cloud routes answer 404 where they are not served).
  for (bool objects : {false, true}) {
    const std::string deep = Nested(100'000, objects);
    const std::string kind = objects ? " (objects)" : " (arrays)";
    for (const char* path : {"/players/move", "/players/move/101", "/players/select_variant/1011",
                             "/players/resetstate?crimeCategory=lite",
                             "/cloud/auth/v1/accounts:signInWithServerAuthCode", "/cloud/games/games/v1/signin"}) {
      cases.push_back(
          {std::string("deep JSON") + kind + " to " + path, Request("POST", path, token, deep), refusedOrAbsent});
    }
    cases.push_back({"deep JSON" + kind + " to a cloud node",
                     Request("PUT", "/cloud/db/Saves/u1.json?auth=x", token, deep), refusedOrAbsent});
    cases.push_back({"deep JSON" + kind + " inside a state field",
                     Request("POST", "/players/move", token, R"({"money":)" + deep + "}"), refused});
  }

  // Numbers of any size.
  for (const char* list : {"/quests", "/locations"}) {
    for (const char* query : {"pageNum=9223372036854775807&size=1000", "pageNum=4611686018427387905&size=2",
                              "pageNum=0&size=18446744073709551617", "pageNum=-1&size=5"}) {
      cases.push_back(
          {std::string(list) + "?" + query, Request("GET", std::string(list) + "?" + query, token, {}, {}), {422}});
    }
  }
  for (const char* path : {"/players/99999999999999999999/state", "/players/0/state", "/players/-1/buy/1",
                           "/players/1/buy/4294967297", "/players/1/removeItem/-99999999999999999999"}) {
    cases.push_back({path, Request("GET", path, token, {}, {}), {403, 404}});
  }
  cases.push_back(
      {"event id past 64 bits", Request("POST", "/players/move/99999999999999999999999", token, stateText), refused});

  // States no game reaches.
  const std::vector<std::pair<std::string, std::function<void(json&)>>> absurd = {
      {"money 1e9", [](json& s) { s["money"] = 1'000'000'000; }},
      {"karma 1e9", [](json& s) { s["karma"] = 1'000'000'000; }},
      {"a 900 KB nickname with NUL", [](json& s) { s["nickName"] = std::string(900 * 1024, 'n') + '\0'; }},
      {"600 items",
       [](json& s) {
         s["inventory"] = json::array();
         for (int i = 0; i < 600; ++i) s["inventory"].push_back(s["shop"][0]);
       }},
      {"a price of -2000000000", [](json& s) { s["shop"][0]["priceInStore"] = -2'000'000'000; }},
      {"money past 32 bits", [](json& s) { s["money"] = 4'294'967'296; }},
  };
  for (const auto& [name, edit] : absurd) {
    json posted = state;
    if (!posted.contains("shop")) break;
    edit(posted);
    cases.push_back({"a state with " + name, Request("POST", "/players/move", token, posted.dump()), refused});
  }

  // Bodies of the wrong kind or size.
  cases.push_back({"2 MB body", Request("POST", "/players/move", token, std::string(2 << 20, ' ')), {413}});
  cases.push_back(
      {"9 KB form",
       Request("POST", "/players/move", token, std::string(9 * 1024, 'a'), "application/x-www-form-urlencoded"),
       {415}});
  cases.push_back({"JSON as text/plain", Request("POST", "/players/move", token, stateText, "text/plain"), {415}});
  cases.push_back({"a body without a type", Request("POST", "/players/move", token, stateText, ""), {415}});
  cases.push_back({"invalid UTF-8", Request("POST", "/players/move", token, "{\"nickName\":\"\xC3\x28\"}"), refused});

  // Lengths that disagree: each would be a request that plays (200) if one of its lengths were believed.
  const std::string head =
      "POST /players/move HTTP/1.1\r\nHost: probe\r\nConnection: close\r\nAuthorization: " + token +
      "\r\nContent-Type: application/json\r\n";
  const std::string length = std::to_string(stateText.size());
  char chunkSize[32];
  std::snprintf(chunkSize, sizeof chunkSize, "%zx", stateText.size());
  const std::string chunked = std::string(chunkSize) + "\r\n" + stateText + "\r\n0\r\n\r\n";
  cases.push_back(
      {"two Content-Length", head + "Content-Length: " + length + "\r\nContent-Length: 3\r\n\r\n" + stateText, {400}});
  cases.push_back({"two equal Content-Length",
                   head + "Content-Length: " + length + "\r\nContent-Length: " + length + "\r\n\r\n" + stateText,
                   {400}});
  cases.push_back({"Content-Length and chunked",
                   head + "Content-Length: " + length + "\r\nTransfer-Encoding: chunked\r\n\r\n" + chunked,
                   {400}});
  cases.push_back({"chunked and Content-Length",
                   head + "Transfer-Encoding: chunked\r\nContent-Length: 4\r\n\r\n" + chunked,
                   {400}});
  cases.push_back({"two Transfer-Encoding",
                   head + "Transfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n\r\n" + chunked,
                   {400}});
  cases.push_back(
      {"a coding other than chunked", head + "Transfer-Encoding: gzip, chunked\r\n\r\n" + chunked, {400, 501}});
  cases.push_back({"Content-Length not a number", head + "Content-Length: abc\r\n\r\n" + stateText, {400}});
  cases.push_back({"Content-Length with a sign", head + "Content-Length: +" + length + "\r\n\r\n" + stateText, {400}});
  cases.push_back({"negative Content-Length", head + "Content-Length: -1\r\n\r\n" + stateText, {400}});
  cases.push_back({"Content-Length past 64 bits",
                   head + "Content-Length: 99999999999999999999999\r\n\r\n" + stateText,
                   {400, 413}});

  // Heads that break every limit.
  cases.push_back({"a request line of garbage", "GARBAGE\r\n\r\n", {0, 400}});
  cases.push_back(
      {"a 16 KB path", Request("GET", "/" + std::string(16 * 1024, 'p'), token, {}, {}), {0, 400, 414, 431}});
  cases.push_back({"a 32 KB header",
                   Request("GET", "/remote-config", {}, {}, {}, "X-Big: " + std::string(32 * 1024, 'h') + "\r\n"),
                   {0, 400, 431}});
  std::string manyHeaders;
  for (int i = 0; i < 2000; ++i) manyHeaders += "X-H" + std::to_string(i) + ": v\r\n";
  cases.push_back({"2000 headers", Request("GET", "/remote-config", {}, {}, {}, manyHeaders), {0, 400, 431}});
  cases.push_back({"a path out of the picture folder",
                   Request("GET", "/uploads/game-images/..%2F..%2Fstory%2Fitems.json", token, {}, {}),
                   {404}});
  cases.push_back({"a missing token", Request("POST", "/players/move", {}, stateText), {401}});
  return cases;
}

}  // namespace

std::string FreshState(const Target& target, const std::string& token) { return FreshStateJson(target, token).dump(); }

bool SendMalformedSet(const Target& target, const std::string& token, bool report) {
  bool good = true;
  const std::vector<Case> cases = Cases(target, token);
  if (report) std::fprintf(stderr, "%zu malformed requests\n", cases.size());
  for (const Case& c : cases) {
    const auto start = std::chrono::steady_clock::now();
    const Answer answer = Exchange(target, c.request);
    if (report && std::chrono::steady_clock::now() - start > std::chrono::seconds(1)) {
      std::fprintf(stderr, "%s: slow (%d)\n", c.name.c_str(), answer.status);
    }
    const bool expected = answer.connected && c.expected.contains(answer.status);
    if (!expected) {
      good = false;
      if (report) {
        std::fprintf(stderr, "%s: %s\n", c.name.c_str(),
                     answer.connected ? ("answered " + std::to_string(answer.status)).c_str() : "no connection");
      }
    }
  }
  const Answer health = Exchange(target, "GET /remote-config HTTP/1.1\r\nHost: probe\r\nConnection: close\r\n\r\n");
  if (health.status != 200) {
    if (report) std::fprintf(stderr, "the server no longer answers a plain request\n");
    return false;
  }
  return good;
}

}  // namespace Probe
