// The server client over real HTTP against a scripted local server: a whole create, move, select and
// reset round, with the retry, malformed-answer and refusal rules as they happen on the wire.
#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <mutex>

#include "platform/http/CurlHttp.h"
#include "tests/story/ClientFixture.h"
#include "tests/support/LocalHttpServer.h"

namespace {

// Answers per path, in turn (the last one keeps answering); keeps every body received.
class ScriptedGameServer {
 public:
  struct Answer {
    int status;
    std::string body;
  };

  explicit ScriptedGameServer(LocalHttpServer& http) {
    auto handle = [this](const httplib::Request& request, httplib::Response& response) {
      std::lock_guard lock(mutex_);
      std::string key = request.path;
      if (!request.params.empty()) key += "?" + httplib::detail::params_to_query_str(request.params);
      received_.push_back({key, request.body, request.get_header_value("Authorization")});
      auto& queue = script_[key];
      if (queue.empty()) {
        response.status = 404;
        return;
      }
      const Answer answer = queue.front();
      if (queue.size() > 1) queue.pop_front();
      response.status = answer.status;
      response.set_content(answer.body, "application/json");
    };
    http.server.Get(".*", handle);
    http.server.Post(".*", handle);
  }

  void Script(const std::string& path, std::vector<Answer> answers) {
    std::lock_guard lock(mutex_);
    script_[path] = std::deque<Answer>(answers.begin(), answers.end());
  }

  struct Received {
    std::string path, body, authorization;
  };
  std::vector<Received> Received() {
    std::lock_guard lock(mutex_);
    return received_;
  }

 private:
  std::mutex mutex_;
  std::map<std::string, std::deque<Answer>> script_;
  std::vector<struct Received> received_;
};

class RequestsWireTest : public ClientFixture {
 protected:
  LocalHttpServer http;
  ScriptedGameServer game{http};

  RequestsWireTest() {
    http.Start();
    Services::InstallHttp(std::make_shared<CurlHttp>());
    PointAt(http.url(), http.url());
  }
  // Lets the client go first, so its kept-alive connections close and the server stops at once.
  ~RequestsWireTest() override { Services::InstallHttp(std::make_shared<FakeHttp>()); }

  // Steps frames until `done`, at most a simulated minute.
  void RunUntil(const std::function<bool()>& done) {
    for (int frame = 0; frame < 3600 && !done(); ++frame) Frames(1);
  }
};

TEST_F(RequestsWireTest, AWholeRoundThroughTheServerClientAndTheStateHolder) {
  State created = AliveState(30, 5);
  created.status = "alive";
  game.Script("/players/createstate?crimeCategory=middle", {{200, StateAnswer(created)}});

  bool createdDone = false;
  Requests::CreatePlayer([&] { createdDone = true; });
  RunUntil([&] { return createdDone; });
  ASSERT_TRUE(createdDone);
  EXPECT_EQ(DataManager::state().status, "null");

  // A busy server, then an answer that is no envelope, then the move.
  State moved = created;
  moved.step = 1;
  game.Script("/players/move", {{503, "try later"}, {200, "{\"data\": 7}"}, {200, MoveAnswer(moved, SomeEvent(21))}});
  bool movedDone = false;
  Requests::Move([&] { movedDone = true; });
  RunUntil([&] { return movedDone; });
  ASSERT_TRUE(movedDone);
  EXPECT_EQ(DataManager::currentEvent().id, 21);
  EXPECT_TRUE(log->Contains(LogLevel::Error, "try later"));
  EXPECT_TRUE(log->Contains(LogLevel::Error, "Cannot read the answer to Move"));

  // The luck boost lowers karma after the request left: the server saw the karma from before.
  SelectVariantData selected;
  selected.state = moved;
  selected.state->karma = 2;
  selected.aftermath = StoryAftermath{};
  game.Script("/players/select_variant/4?useKarma=true", {{200, SelectAnswer(selected)}});
  bool selectDone = false;
  Requests::SelectVariant([&] { selectDone = true; }, "4", true);
  DataManager::Karma(1);
  RunUntil([&] { return selectDone; });
  ASSERT_TRUE(selectDone);
  EXPECT_EQ(DataManager::newState().karma, 2);
  EXPECT_EQ(DataManager::state().currentEvent, -1);

  // The server finds the posted state unplayable: the character ends, the callback never comes.
  game.Script("/players/resetstate?crimeCategory=lite", {{400, "unknown event"}});
  bool resetDone = false;
  Requests::ResetPlayer("lite", [&] { resetDone = true; });
  RunUntil([&] { return menuLoads > 0; });
  EXPECT_FALSE(resetDone);
  EXPECT_EQ(DataManager::state().status, "dead");

  const auto received = game.Received();
  std::vector<std::string> paths;
  for (const auto& r : received) paths.push_back(r.path);
  EXPECT_EQ(paths, (std::vector<std::string>{
                       "/players/createstate?crimeCategory=middle", "/players/move", "/players/move", "/players/move",
                       "/players/select_variant/4?useKarma=true", "/players/resetstate?crimeCategory=lite"}));
  for (const auto& r : received) EXPECT_EQ(r.authorization, "Tok3n@with!39charactersXXXXXXXXXXXXXXX");
  EXPECT_EQ(ReadJson<State>(received[4].body)->karma, 5);
  EXPECT_EQ(ReadJson<State>(received[5].body)->karma, 2);  // the cache after the answer (then lowered to 1)
}

TEST_F(RequestsWireTest, ARefusedConnectionShowsThePopUpUntilTheServerIsBack) {
  http.Stop();
  const std::string refused = http.url();
  PointAt(refused, refused);
  bool done = false;
  Requests::GetAllLocations([&](const std::vector<Location>&) { done = true; });
  RunUntil([&] { return popUp->activeSelf(); });
  EXPECT_TRUE(popUp->activeSelf());
  EXPECT_FALSE(InternetConnectionCheck::hasInternet());
  EXPECT_FALSE(done);
}

// A server away for two seconds of real time (a database restarting): the retry pause is a second of
// real time on the virtual clock too, so the client asks again about twice, not once every few frames,
// and goes on once the server is back.
TEST_F(RequestsWireTest, RetriesPauseARealSecondWhileTheServerIsAway) {
  LocalHttpServer away;
  std::atomic<int> asked{0};
  std::chrono::steady_clock::time_point first;
  away.server.Get(".*", [&](const httplib::Request&, httplib::Response& response) {
    if (asked++ == 0) first = std::chrono::steady_clock::now();
    if (std::chrono::steady_clock::now() - first < std::chrono::seconds(2)) {
      response.status = 503;
      response.set_content("database restarting", "text/plain");
    } else {
      response.set_content("{\"data\": {\"content\": []}}", "application/json");
    }
  });
  away.Start();
  PointAt(away.url(), away.url());
  bool done = false;
  Requests::GetAllLocations([&](const std::vector<Location>&) { done = true; });
  RunUntil([&] { return done; });
  EXPECT_TRUE(done) << "the client gave up after " << asked << " requests";
  EXPECT_GE(asked, 3);
  EXPECT_LE(asked, 5) << "retried without a real pause";
  Services::InstallHttp(std::make_shared<FakeHttp>());  // its kept-alive connection closes before `away` stops
}

}  // namespace
