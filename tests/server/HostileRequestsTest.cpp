// The reference server as the client starts it (cloud stand-ins on the same port) against requests a
// player's client never sends: numbers of any size, JSON nested 100,000 deep, lengths that disagree,
// bodies of the wrong kind. Every one gets a clear answer and the server goes on serving.
#include <gtest/gtest.h>
#include <httplib.h>

#include <nlohmann/json.hpp>

#include "server/ReferenceServer.h"
#include "story/records/Json.h"
#include "story/records/Records.h"
#include "tests/server/RawHttp.h"
#include "tests/server/ServerTestContent.h"

namespace {

// Sent with the requests below, so an error status comes from the request's shape and not from a
// missing token.
constexpr const char* kToken = "Te5tT0ken!for@the0server!HostileTests12";

class HostileRequests : public ::testing::Test {
 protected:
  // A gtest constructor cannot use ASSERT_EQ, so a failed start is reported by EXPECT_EQ. ApiPort
  // is asked after Start, and the read timeout of 10 seconds turns a hung server into an empty
  // Result.
  HostileRequests() {
    ServerOptions options = ServerOptions::InProcess();
    options.token = kToken;
    options.contentDir = content_.Root();
    server_ = std::make_unique<ReferenceServer>(options);
    const std::string error = server_->Start();
    EXPECT_EQ(error, "");
    client_ = std::make_unique<httplib::Client>("127.0.0.1", server_->ApiPort());
    client_->set_read_timeout(10, 0);
  }

  httplib::Result Get(const std::string& path) { return client_->Get(path.c_str(), {{"Authorization", kToken}}); }
  httplib::Result Post(const std::string& path, const std::string& body, const std::string& type = "application/json") {
    return client_->Post(path.c_str(), {{"Authorization", kToken}}, body, type.c_str());
  }

  // A device signed in to the cloud stand-in: its user and ID token.
  std::pair<std::string, std::string> SignedInUser() {
    auto device = Post("/cloud/games/games/v1/signin", R"({"deviceId":"hostile-device-1"})");
    EXPECT_TRUE(device && device->status == 200);
    const auto code = nlohmann::json::parse(device->body)["serverAuthCode"].get<std::string>();
    auto session =
        Post("/cloud/auth/v1/accounts:signInWithServerAuthCode", nlohmann::json{{"serverAuthCode", code}}.dump());
    EXPECT_TRUE(session && session->status == 200);
    const auto answer = nlohmann::json::parse(session->body);
    return {answer["localId"].get<std::string>(), answer["idToken"].get<std::string>()};
  }

  // Sends an ordinary request after the hostile ones. ASSERT_TRUE leaves only this method, not the
  // calling test, so the call stands last in each test.
  void ExpectStillServing() {
    auto answer = Get("/players/createstate?crimeCategory=lite");
    ASSERT_TRUE(answer) << "the server is gone";
    EXPECT_EQ(answer->status, 200);
  }

  // Members are destroyed in reverse order: the client goes first, then the server, and the
  // content its contentDir points to goes last.
  ServerTestContent content_;
  std::unique_ptr<ReferenceServer> server_;
  std::unique_ptr<httplib::Client> client_;
};

TEST_F(HostileRequests, PageNumbersOfAnySizeAreCheckedBeforeTheyAreMultiplied) {
  struct Case {
    const char* query;
    int status;
    std::size_t count;
  };
  // 18446744073709551617 is 2^64 + 1 and would wrap to 1 in 64 bits; 4611686018427387905 * 2
  // passes the signed 64-bit maximum by 3; 2147483648 is one above the largest page accepted here.
  // %2B1 is +1, refused for its sign. Page 2147483647 of size 1000 is valid and starts at
  // 2147483647000, far past the end, so it is an empty 200.
  const Case cases[] = {
      {"pageNum=9223372036854775807&size=1000", 422, 0},
      {"pageNum=4611686018427387905&size=2", 422, 0},
      {"pageNum=18446744073709551617&size=2", 422, 0},
      {"pageNum=2147483648&size=1000", 422, 0},
      {"pageNum=0&size=9223372036854775807", 422, 0},
      {"pageNum=%2B1&size=2", 422, 0},
      {"pageNum=1&size=", 422, 0},
      {"pageNum=2147483647&size=1000", 200, 0},
      {"pageNum=1&size=3", 200, 3},
      {"pageNum=0&size=1000", 200, 7},
  };
  for (const char* list : {"/locations", "/quests"}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(list) + "?" + c.query);
      auto answer = Get(std::string(list) + "?" + c.query);
      ASSERT_TRUE(answer) << "no answer: the server fell over";
      EXPECT_EQ(answer->status, c.status);
      // The counts belong to /locations, which has 7 entries: page 1 of size 3 holds entries 3, 4
      // and 5. For /quests only the status is compared.
      if (c.status == 200 && std::string(list) == "/locations") {
        EXPECT_EQ(ReadJson<ListAnswer<Location>>(answer->body)->data->content->size(), c.count);
      }
    }
  }
  ExpectStillServing();
}

TEST_F(HostileRequests, JsonNestedAHundredThousandDeepIsRefusedOnEveryRouteThatReadsJson) {
  // The PUT route below is given a real user and ID token, so that its refusal is about the JSON
  // and not about the sign-in.
  const auto [user, idToken] = SignedInUser();
  // Deep enough to exhaust the stack of a parser that recurses per level, yet small: the arrays
  // take 200,000 bytes and the objects 600,001, under kMaxBody, so the answer is 400 and not 413.
  constexpr std::size_t kDepth = 100'000;
  const std::string arrays = std::string(kDepth, '[') + std::string(kDepth, ']');
  std::string objects;
  // Each turn adds five characters, {"a":, and the innermost value is 1, so the text is
  // well-formed JSON and only deep.
  for (std::size_t i = 0; i < kDepth; ++i) objects += R"({"a":)";
  objects += "1" + std::string(kDepth, '}');
  const std::string inField = R"({"money":)" + arrays + "}";

  struct Route {
    const char* method;
    std::string path;
  };
  const Route routes[] = {
      {"POST", "/players/move"},
      {"POST", "/players/move/101"},
      {"POST", "/players/select_variant/1011"},
      {"POST", "/players/resetstate?crimeCategory=lite"},
      {"PUT", "/cloud/db/Saves/" + user + ".json?auth=" + idToken},
      {"POST", "/cloud/auth/v1/accounts:signInWithServerAuthCode"},
      {"POST", "/cloud/auth/v1/token"},
      {"POST", "/cloud/games/games/v1/signin"},
  };
  for (const auto& route : routes) {
    for (const std::string* body : std::initializer_list<const std::string*>{&arrays, &objects, &inField}) {
      // Twelve characters are enough to tell the three bodies apart in a failure message.
      SCOPED_TRACE(std::string(route.method) + " " + route.path + " " + body->substr(0, 12));
      httplib::Request request;
      request.method = route.method;
      request.path = route.path;
      request.headers = {{"Authorization", kToken}, {"Content-Type", "application/json"}};
      request.body = *body;
      auto answer = client_->send(request);
      ASSERT_TRUE(answer) << "no answer: the server fell over";
      EXPECT_EQ(answer->status, 400);
    }
  }
  // The node was not written, and the store still works for the rightful user.
  auto node = client_->Get(("/cloud/db/Saves/" + user + ".json?auth=" + idToken).c_str());
  ASSERT_TRUE(node);
  EXPECT_EQ(node->body, "null");
  ExpectStillServing();
}

// Each request below carries, in what one reading of its lengths takes for its body, a second request: a
// balancer that reads it the other way would pass that one on as a request of its own.
TEST_F(HostileRequests, LengthsThatCanBeReadTwoWaysAreRefusedAndNothingRidesInTheirBody) {
  State fresh = *ReadJson<StateData>(Get("/players/createstate?crimeCategory=lite")->body)->data;
  const std::string body = WriteJson(fresh);
  // A complete request with a valid token: taken on its own it would be answered, and that second
  // answer would show.
  const std::string smuggled =
      "GET /players/createstate?crimeCategory=lite HTTP/1.1\r\nHost: t\r\nAuthorization: " + std::string(kToken) +
      "\r\n\r\n";
  const std::string length = std::to_string(body.size());
  // Reaches over the second request too, so the two lengths disagree on where the body ends.
  const std::string both = std::to_string(body.size() + smuggled.size());
  char hex[32];
  std::snprintf(hex, sizeof hex, "%zx", body.size());
  // One chunk and the closing zero chunk: a body of 300 bytes is written as 12c, its bytes, then 0
  // and a blank line.
  const std::string chunked = std::string(hex) + "\r\n" + body + "\r\n0\r\n\r\n";
  // Left without the closing blank line, so that each case can add its own length headers.
  const std::string head = "POST /players/move HTTP/1.1\r\nHost: t\r\nAuthorization: " + std::string(kToken) +
                           "\r\nContent-Type: application/json\r\n";
  struct Case {
    const char* name;
    std::string request;
  };
  const Case cases[] = {
      {"two Content-Length",
       head + "Content-Length: " + length + "\r\nContent-Length: " + both + "\r\n\r\n" + body + smuggled},
      {"two equal Content-Length",
       head + "Content-Length: " + length + "\r\nContent-Length: " + length + "\r\n\r\n" + body + smuggled},
      {"Content-Length and chunked",
       head + "Content-Length: " + both + "\r\nTransfer-Encoding: chunked\r\n\r\n" + chunked + smuggled},
      {"chunked and Content-Length",
       head + "Transfer-Encoding: chunked\r\nContent-Length: " + length + "\r\n\r\n" + chunked + smuggled},
      {"two Transfer-Encoding",
       head + "Transfer-Encoding: chunked\r\nTransfer-Encoding: identity\r\n\r\n" + chunked + smuggled},
      {"a coding besides chunked", head + "Transfer-Encoding: gzip, chunked\r\n\r\n" + chunked + smuggled},
      {"a signed length", head + "Content-Length: +" + length + "\r\n\r\n" + body + smuggled},
      {"a negative length", head + "Content-Length: -1\r\n\r\n" + body + smuggled},
      {"a length with letters", head + "Content-Length: " + length + "x\r\n\r\n" + body + smuggled},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Reading goes on after the first answer until the server closes or is silent for 3 seconds,
    // so a second answer has time to arrive.
    const std::string answer = RawHttp::Exchange(server_->ApiPort(), c.request, std::chrono::milliseconds(3000));
    EXPECT_EQ(RawHttp::Status(answer), 400) << answer.substr(0, 200);
    // The search starts at 1 to pass over the first answer's own status line at 0.
    EXPECT_EQ(answer.find("HTTP/1.1", 1), std::string::npos) << "a second answer: the body was read as a request";
  }
  ExpectStillServing();
}

TEST_F(HostileRequests, ABodyOfAKindNoRouteTakesIs415AndOnlyALargeOneIs413) {
  State fresh = *ReadJson<StateData>(Get("/players/createstate?crimeCategory=lite")->body)->data;
  const std::string state = WriteJson(fresh);
  struct Case {
    std::string body;
    std::string type;
    int status;
    const char* says;
  };
  // 9 KB is far below kMaxBody, so the form must fail for its kind and not its size. Letter case
  // and a charset parameter do not matter to application/json. The last body is one byte over the
  // limit: 1048577 spaces.
  const Case cases[] = {
      {std::string(9 * 1024, 'a'), "application/x-www-form-urlencoded", 415, "application/x-www-form-urlencoded"},
      {state, "text/plain", 415, "text/plain"},
      {state, "multipart/form-data; boundary=x", 415, "multipart/form-data"},
      {state, "application/json; charset=utf-8", 200, "\"data\""},
      {state, "Application/JSON", 200, "\"data\""},
      {std::string(ReferenceServer::kMaxBody + 1, ' '), "application/json", 413, "larger than 1048576 bytes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type + " " + std::to_string(c.body.size()));
    auto answer = Post("/players/move", c.body, c.type);
    ASSERT_TRUE(answer) << "no answer";
    EXPECT_EQ(answer->status, c.status);
    EXPECT_NE(answer->body.find(c.says), std::string::npos) << answer->body.substr(0, 200);
  }
  // Without a type, a body is not taken either.
  const std::string untyped = "POST /players/move HTTP/1.1\r\nHost: t\r\nAuthorization: " + std::string(kToken) +
                              "\r\nContent-Length: " + std::to_string(state.size()) + "\r\n\r\n" + state;
  // Sent raw because Post gives a type with each body.
  EXPECT_EQ(RawHttp::Status(RawHttp::Exchange(server_->ApiPort(), untyped, std::chrono::milliseconds(3000))), 415);
  ExpectStillServing();
}

}  // namespace
