// The reference server over HTTP on its storage: the cloud stand-ins it serves beside the game (the
// secure-token refresh, in a form or JSON), and a PostgreSQL database that goes away under it.
// While the database is away every route that needs it answers 503, which the client retries, never a
// 500; the story still answers a request that stores nothing; once it is back every route answers again
// and a code that could not be exchanged during the outage still works, once.
#include <gtest/gtest.h>
#include <httplib.h>

#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <nlohmann/json.hpp>
#include <thread>

#include "platform/log/Log.h"
#include "server/ReferenceServer.h"
#include "story/records/Json.h"
#include "story/records/Records.h"
#include "story/records/WireHeaders.h"
#include "tests/server/ServerTestContent.h"
#include "tests/support/ScratchPostgres.h"

namespace {

using nlohmann::json;

// Start gives this to the server and Headers puts it in the Authorization header, so each request
// made through Send carries the value the server was set up with.
constexpr const char* kToken = "Te5tT0ken!for@the0server!StorageTests1";

// There is no SetUp: a test calls Start itself, because it may first have to create a database and
// pass its URL. server_ and client_ are null until then.
class ServerStorage : public ::testing::Test {
 protected:
  // The server goes first so that its connections are closed by the time the database is dropped;
  // by default PostgreSQL refuses to drop a database that still has sessions.
  ~ServerStorage() override {
    server_.reset();
    if (!database_.empty()) ScratchPostgres::Shared().DropDatabase(database_);
  }

  void Start(const std::string& databaseUrl = {}) {
    ServerOptions options = ServerOptions::InProcess();
    options.token = kToken;
    options.contentDir = content_.Root();
    options.databaseUrl = databaseUrl;
    options.databasePool = 2;
    server_ = std::make_unique<ReferenceServer>(options);
    // Start reports failure as text, so an empty string means it is running. ApiPort is read only
    // afterwards, because in-process options leave the port at 0 and the real number comes from
    // the running server.
    ASSERT_EQ(server_->Start(), "");
    client_ = std::make_unique<httplib::Client>("127.0.0.1", server_->ApiPort());
    // Longer than the library's own default, so that a slow answer during the outage still arrives
    // as a status. A timeout would give an empty result, which the test reads as a fallen server.
    client_->set_read_timeout(20, 0);
  }

  httplib::Headers Headers(const std::string& key = {}) {
    httplib::Headers headers{{"Authorization", kToken}};
    if (!key.empty()) headers.emplace(WireHeaders::kPlayerKey, key);
    return headers;
  }

  // The result is empty when no response came at all, so check it before using the arrow. An HTTP
  // error status still counts as a response.
  httplib::Result Send(const std::string& method, const std::string& path, const std::string& body = {},
                       const std::string& key = {}, const std::string& type = "application/json") {
    httplib::Request request;
    request.method = method;
    request.path = path;
    request.headers = Headers(key);
    if (!body.empty()) {
      request.headers.emplace("Content-Type", type);
      request.body = body;
    }
    return client_->send(request);
  }

  // A function that returns a value cannot use ASSERT, so a bad answer is recorded as a failure
  // and the test runs on with an empty object.
  json Answer(const httplib::Result& result) {
    EXPECT_TRUE(result && result->status == 200) << (result ? result->body : "no answer");
    return result && result->status == 200 ? json::parse(result->body) : json::object();
  }

  struct Session {
    std::string user;
    std::string idToken;
    std::string refreshToken;
  };
  // Does the first half of a sign-in and returns the code unexchanged, which lets the outage test
  // keep one in hand.
  std::string DeviceCode(const std::string& device) {
    return Answer(Send("POST", "/cloud/games/games/v1/signin", json{{"deviceId", device}}.dump()))["serverAuthCode"];
  }
  // Signs in with two requests: the device id gives a code, and the code gives the user id and
  // both tokens. A field missing from the answer becomes an empty string.
  Session SignIn(const std::string& device) {
    const json answer = Answer(Send("POST", "/cloud/auth/v1/accounts:signInWithServerAuthCode",
                                    json{{"serverAuthCode", DeviceCode(device)}}.dump()));
    return {answer.value("localId", ""), answer.value("idToken", ""), answer.value("refreshToken", "")};
  }

  // Declared before server_, so the folder is removed only after the server that was started on it
  // is gone.
  ServerTestContent content_;
  std::string database_;
  std::unique_ptr<ReferenceServer> server_;
  std::unique_ptr<httplib::Client> client_;
};

TEST_F(ServerStorage, TheSecureTokenExchangeGivesFreshIdTokensForARefreshToken) {
  Start();
  const Session session = SignIn("device-refresh-0001");
  ASSERT_FALSE(session.refreshToken.empty()) << "the sign-in exchange gives a refresh token";
  // An empty token leaves the field out altogether, so the "no token" case sends a body without
  // refresh_token rather than one with an empty value.
  const auto body = [](const char* grant, const std::string& token) {
    json value{{"grant_type", grant}};
    if (!token.empty()) value["refresh_token"] = token;
    return value.dump();
  };
  const std::string form = "application/x-www-form-urlencoded";
  const std::string JSON = "application/json";
  struct Case {
    const char* name;
    std::string body;
    std::string type;
    int status;
    const char* error;
  };
  // The first two cases send the same refresh token, so it has to work more than once. The error
  // text is compared only for the cases that expect 400.
  const Case cases[] = {
      {"a form", "grant_type=refresh_token&refresh_token=" + session.refreshToken, form, 200, ""},
      {"JSON", body("refresh_token", session.refreshToken), JSON, 200, ""},
      {"another grant", "grant_type=password&refresh_token=" + session.refreshToken, form, 400, "INVALID_GRANT_TYPE"},
      {"no token", body("refresh_token", ""), JSON, 400, "MISSING_REFRESH_TOKEN"},
      {"a token never given", "grant_type=refresh_token&refresh_token=abc123", form, 400, "INVALID_REFRESH_TOKEN"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto answer = Send("POST", "/cloud/auth/v1/token", c.body, {}, c.type);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, c.status) << answer->body;
    if (c.status != 200) {
      EXPECT_NE(answer->body.find(c.error), std::string::npos) << answer->body;
      continue;
    }
    const json refreshed = json::parse(answer->body);
    EXPECT_EQ(refreshed["user_id"], session.user);
    EXPECT_EQ(refreshed["refresh_token"], session.refreshToken);
    EXPECT_NE(refreshed["id_token"], session.idToken);
    const std::string node =
        "/cloud/db/Saves/" + session.user + ".json?auth=" + refreshed["id_token"].get<std::string>();
    // Goes through client_ directly, without the Authorization header of Send, so the ID token in
    // the query is the only credential. Nothing was saved for this user, so a node without data
    // must answer 200 too.
    auto read = client_->Get(node.c_str());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->status, 200) << "the fresh ID token reaches the user's node";
  }
  auto elsewhere = Send("POST", "/players/move", "a=b", "", form);
  ASSERT_TRUE(elsewhere);
  EXPECT_EQ(elsewhere->status, 415) << "a form is taken by the secure-token exchange alone";
}

TEST_F(ServerStorage, WhileTheDatabaseIsAwayEveryRouteThatNeedsItAnswers503UntilItIsBack) {
  ScratchPostgres& postgres = ScratchPostgres::Shared();
  if (!postgres.Available()) GTEST_SKIP() << postgres.Why();
  // The process id keeps test processes that run at the same time on one PostgreSQL server from
  // sharing a database. The fixture's destructor drops whatever name is stored here.
  database_ = "server_storage_" + std::to_string(::getpid());
  const std::string url = postgres.CreateDatabase(database_);
  ASSERT_FALSE(url.empty());
  const std::string password = url.substr(url.find(':', 14) + 1, url.find('@') - url.find(':', 14) - 1);
  // Must exist before Start, so that what the server logs while first connecting is also searched
  // for the password at the end.
  ScopedLogCapture log;
  Start(url);

  auto created = Send("GET", "/players/createstate?crimeCategory=lite");
  const std::string key = created ? created->get_header_value(WireHeaders::kPlayerKey) : "";
  const State state = *ReadJson<StateData>(Answer(created).dump())->data;
  const std::string stateJson = WriteJson(state);
  const Session session = SignIn("device-outage-00001");
  // Left unexchanged on purpose: the routes below try it once during the outage and once after,
  // and the 503 must not use it up.
  const std::string code = DeviceCode("device-outage-00002");
  const std::string node = "/cloud/db/Saves/" + session.user + ".json?auth=" + session.idToken;
  ASSERT_EQ(Send("PUT", node, R"({"data":"BEFORE"})")->status, 200);

  // New connections are barred before the open ones are ended. The other way round, the server's
  // pool could reconnect between the two statements and the outage would not hold.
  const auto cut = [&](bool allow) {
    postgres.Psql("ALTER DATABASE \"" + database_ + "\" ALLOW_CONNECTIONS " + (allow ? "true" : "false") +
                  "; SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity WHERE datname = '" + database_ +
                  "'");
  };
  struct Route {
    std::string method;
    std::string path;
    std::string body;
    std::string key;
    std::string type = "application/json";
    // The status expected once the database is back; during the outage each route must give 503.
    int afterwards = 200;
  };
  // The cheapest item gives the purchase its best chance of being affordable. The shop must not be
  // empty, as the iterator is dereferenced at once.
  const Item cheapest = *std::min_element(state.shop->begin(), state.shop->end(),
                                          [](const Item& a, const Item& b) { return a.priceInStore < b.priceInStore; });
  const std::string buy = "/players/" + *state.id + "/buy/" + std::to_string(cheapest.id);
  // Both passes send these same rows in this order. The purchase expects 200 when the money at
  // least equals the price, so 500 against 500 buys and 499 gives 409. The node's GET stands
  // before its PUT, which is last and leaves "DURING" stored.
  const Route routes[] = {
      {"GET", "/players/createstate?crimeCategory=lite", "", ""},
      {"GET", "/players/" + *state.id + "/state", "", ""},
      {"POST", "/players/move", stateJson, key},
      {"GET", buy, "", key, "", state.money >= cheapest.priceInStore ? 200 : 409},
      {"POST", "/players/resetstate?crimeCategory=lite", stateJson, key},
      {"POST", "/cloud/games/games/v1/signin", json{{"deviceId", "device-outage-00003"}}.dump(), ""},
      {"POST", "/cloud/auth/v1/accounts:signInWithServerAuthCode", json{{"serverAuthCode", code}}.dump(), ""},
      {"POST", "/cloud/auth/v1/token",
       json{{"grant_type", "refresh_token"}, {"refresh_token", session.refreshToken}}.dump(), ""},
      {"GET", node, "", ""},
      {"PUT", node, R"({"data":"DURING"})", ""},
  };

  cut(false);
  for (const Route& route : routes) {
    SCOPED_TRACE(route.method + " " + route.path.substr(0, 40));
    auto answer = Send(route.method, route.path, route.body, route.key, route.type);
    ASSERT_TRUE(answer) << "no answer: the server fell over";
    EXPECT_EQ(answer->status, 503) << answer->body;
  }
  // The same move as in the routes, but without the player key. The key is what makes the server
  // store the result, so this one must succeed while the keyed one gets 503.
  auto stateless = Send("POST", "/players/move", stateJson);
  ASSERT_TRUE(stateless);
  EXPECT_EQ(stateless->status, 200) << "a move that stores nothing needs no database";

  cut(true);
  bool back = false;
  // Within a minute, however loaded the machine.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  // The server has to reconnect by itself, as nothing restarts it. Failed polls are expected and
  // not checked; only the time limit turns them into a failure.
  while (!back && std::chrono::steady_clock::now() < giveUp) {
    auto answer = Send("GET", "/players/" + *state.id + "/state");
    back = answer && answer->status == 200;
    if (!back) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_TRUE(back) << "the server did not come back with its database";
  // Has to be read before the second pass, whose PUT overwrites it. It also shows that the PUT
  // answered with 503 stored nothing.
  EXPECT_EQ(Answer(Send("GET", node))["data"], "BEFORE") << "the save before the outage is kept";
  for (const Route& route : routes) {
    SCOPED_TRACE(route.method + " " + route.path.substr(0, 40));
    auto answer = Send(route.method, route.path, route.body, route.key, route.type);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, route.afterwards) << answer->body;
  }
  EXPECT_EQ(Answer(Send("GET", node))["data"], "DURING");
  // The captured lines span start, outage and recovery, and connection errors are a likely place
  // for a database URL to be quoted.
  for (const auto& line : log->Lines()) EXPECT_EQ(line.text.find(password), std::string::npos) << line.text;
}

}  // namespace
