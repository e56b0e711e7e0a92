// The reference server over real HTTP on loopback: every endpoint and envelope, the token, the
// status rules the client depends on, oversized bodies, paths outside the content folder, and a
// whole lite sentence played through the API to release.
#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <regex>

#include "platform/services/Settings.h"
#include "server/Content.h"
#include "server/ReferenceServer.h"
#include "server/StoryRules.h"
#include "story/records/Json.h"
#include "story/records/WireHeaders.h"
#include "story/rules/Conditions.h"
#include "tests/server/ServerTestContent.h"

namespace {

constexpr const char* kToken = "Te5tT0ken!for@the0server!HttpTests12345";

// The constructor only fills options_; a test then calls Start, and may change the options first.
// Since options_ and dataDir_ stay the same, a second Start in a test opens the same store. keys_
// stays too, as a player's client would keep its key.
class ServerHttpTest : public ::testing::Test {
 protected:
  ServerHttpTest() {
    std::random_device device;
    dataDir_ = std::filesystem::temp_directory_path() / ("morvane-server-data-" + std::to_string(device()));
    options_ = ServerOptions::InProcess();
    options_.token = kToken;
    options_.contentDir = files_.Root();
    options_.dataDir = dataDir_.string();
    options_.seed = 3;
    options_.criticalVersion = 120;
    options_.customState = 1;
  }
  ~ServerHttpTest() override {
    server_.reset();
    std::error_code error;
    std::filesystem::remove_all(dataDir_, error);
  }

  // Adjustments are kept in options_ for later starts in the same test. Routes from the hook go in
  // before the server starts, and the clients are made after it, once the ports are known.
  void Start(const std::function<void(ServerOptions&)>& adjust = {}, ReferenceServer::RouteHook hook = {}) {
    if (adjust) adjust(options_);
    server_ = std::make_unique<ReferenceServer>(options_);
    if (hook) server_->AddApiRoutes(std::move(hook));
    const std::string error = server_->Start();
    ASSERT_EQ(error, "");
    api_ = std::make_unique<httplib::Client>("127.0.0.1", server_->ApiPort());
    story_ = std::make_unique<httplib::Client>("127.0.0.1", server_->StoryPort());
    for (auto* client : {api_.get(), story_.get()}) {
      // Sends small requests at once instead of waiting to join them, which matters where a test
      // makes a long run of them in turn.
      client->set_tcp_nodelay(true);
      client->set_read_timeout(10, 0);
    }
  }

  static httplib::Headers Auth(const char* token = kToken) { return {{"Authorization", token}}; }
  // The token and the key of the player the state belongs to, as the player's own client sends them.
  httplib::Headers As(const State& state) {
    httplib::Headers headers = Auth();
    if (const auto key = keys_.find(state.id.value_or("")); key != keys_.end()) {
      headers.emplace(WireHeaders::kPlayerKey, key->second);
    }
    return headers;
  }

  httplib::Result Get(const std::string& path, const httplib::Headers& headers = Auth()) {
    return api_->Get(path.c_str(), headers);
  }
  httplib::Result Post(httplib::Client& client, const std::string& path, const std::string& body,
                       const httplib::Headers& headers = Auth()) {
    return client.Post(path.c_str(), headers, body, "application/json");
  }

  // Files the key from the answer's header under the new player's id, where As finds it. An answer
  // that cannot be read gives an empty State and no key.
  State Create(const char* category = "lite") {
    auto answer = Get(std::string("/players/createstate?crimeCategory=") + category);
    EXPECT_TRUE(answer && answer->status == 200);
    Result<StateData> data = ReadJson<StateData>(answer ? answer->body : "");
    EXPECT_TRUE(data && data->data) << data.Error();
    if (!data || !data->data) return State{};
    keys_[data->data->id.value_or("")] = answer->get_header_value(WireHeaders::kPlayerKey);
    return *data->data;
  }

  // Resets a player through the API, keeping the key of the row the answer names.
  httplib::Result Reset(const State& state, const char* category) {
    auto answer =
        Post(*api_, std::string("/players/resetstate?crimeCategory=") + category, WriteJson(state), As(state));
    // The key is filed under the id in the answer and not the posted one, because a reset without
    // the right key answers with a new row.
    if (answer && answer->has_header(WireHeaders::kPlayerKey)) {
      if (auto data = ReadJson<StateData>(answer->body); data && data->data) {
        keys_[data->data->id.value_or("")] = answer->get_header_value(WireHeaders::kPlayerKey);
      }
    }
    return answer;
  }

  // Posts to story_, not api_. A path with an event number asks for that event. Returns an empty
  // MoveData when the answer cannot be read.
  MoveData Move(const State& state, const std::string& path = "/players/move") {
    auto answer = Post(*story_, path, WriteJson(state), As(state));
    EXPECT_TRUE(answer && answer->status == 200) << (answer ? answer->body : "no answer");
    Result<MoveMessage> message = ReadJson<MoveMessage>(answer ? answer->body : "");
    EXPECT_TRUE(message && message->data && message->data->state && message->data->event) << message.Error();
    return message && message->data ? *message->data : MoveData{};
  }

  // The state must be one a move returned, or one with currentEvent set by hand, since the server
  // refuses a variant of an event that is not waiting.
  SelectVariantData Select(const State& state, std::int64_t variant, bool useKarma = false) {
    const std::string path = "/players/select_variant/" + std::to_string(variant) + (useKarma ? "?useKarma=true" : "");
    auto answer = Post(*story_, path, WriteJson(state), As(state));
    EXPECT_TRUE(answer && answer->status == 200) << (answer ? answer->body : "no answer");
    Result<SelectVariantMessage> message = ReadJson<SelectVariantMessage>(answer ? answer->body : "");
    EXPECT_TRUE(message && message->data && message->data->state && message->data->aftermath) << message.Error();
    return message && message->data ? *message->data : SelectVariantData{};
  }

  ServerTestContent files_;
  std::filesystem::path dataDir_;
  ServerOptions options_;
  std::unique_ptr<ReferenceServer> server_;
  std::unique_ptr<httplib::Client> api_;
  std::unique_ptr<httplib::Client> story_;
  std::map<std::string, std::string> keys_;  // player id -> his key
};

TEST_F(ServerHttpTest, EveryTokenRouteAnswers401WithoutTheRightToken) {
  Start();
  const State state = Create();
  // A playable state, so that a 401 can be caused by the token alone.
  const std::string body = WriteJson(state);
  struct Route {
    bool post;
    std::string path;
  };
  const std::vector<Route> routes = {
      {false, "/players/createstate?crimeCategory=lite"},
      {false, "/players/" + *state.id + "/state"},
      {true, "/players/resetstate?crimeCategory=lite"},
      {false, "/quests?pageNum=0&size=50"},
      {false, "/locations?pageNum=0&size=50"},
      {false, "/items/all"},
      {false, "/players/" + *state.id + "/buy/1"},
      {false, "/players/" + *state.id + "/removeItem/1"},
      {false, "/locales/ru/updated"},
      {false, "/uploads/game-images/item_tea_small.png"},
      {true, "/players/move"},
      {true, "/players/move/101"},
      {true, "/players/select_variant/1011"},
  };
  for (const auto& route : routes) {
    // No header, a wrong token, the right one behind a Bearer prefix, and the right one short of
    // its last character: the whole header value has to match.
    for (const httplib::Headers& headers :
         {httplib::Headers{}, Auth("wrong"), Auth("Bearer Te5tT0ken!for@the0server!HttpTests12345"),
          Auth("Te5tT0ken!for@the0server!HttpTests1234")}) {
      SCOPED_TRACE(route.path);
      auto answer = route.post ? Post(*api_, route.path, body, headers) : Get(route.path, headers);
      ASSERT_TRUE(answer);
      EXPECT_EQ(answer->status, 401);
    }
  }
  EXPECT_EQ(Get("/uploads/i18n/ru.json", {})->status, 200) << "the pack store needs no token";
  EXPECT_EQ(Get("/api/timezone/Europe/London", {})->status, 200);
}

TEST_F(ServerHttpTest, PlayersAreCreatedStoredAndReset) {
  Start();
  const State first = Create();
  const State second = Create("middle");
  EXPECT_NE(first.id, second.id);
  EXPECT_EQ(second.crime->category, "middle");

  auto stored = Get("/players/" + *first.id + "/state");
  ASSERT_EQ(stored->status, 200);
  EXPECT_EQ(ReadJson<StateData>(stored->body)->data->firstNameCode, first.firstNameCode);
  EXPECT_EQ(Get("/players/999999/state")->status, 404);
  EXPECT_EQ(Get("/players/abc/state")->status, 404);
  EXPECT_EQ(Get("/players/createstate?crimeCategory=medium")->status, 400);

  // Reset sends the player's key, so the row is kept. The category changes from lite to infinite,
  // which is the value looked for again after the restart below.
  auto reset = Reset(first, "infinite");
  ASSERT_EQ(reset->status, 200);
  const State endless = *ReadJson<StateData>(reset->body)->data;
  EXPECT_EQ(endless.id, first.id) << "a new life keeps the player's number";
  EXPECT_EQ(endless.crime->category, "infinite");
  EXPECT_EQ(endless.status, "alive");
  EXPECT_EQ(Post(*api_, "/players/resetstate?crimeCategory=lite", "{not json")->status, 400);
  EXPECT_EQ(Post(*api_, "/players/resetstate?crimeCategory=nope", WriteJson(first))->status, 400);

  // The store survives a restart of the server.
  server_.reset();
  Start();
  auto again = Get("/players/" + *first.id + "/state");
  ASSERT_EQ(again->status, 200);
  EXPECT_EQ(ReadJson<StateData>(again->body)->data->crime->category, "infinite");
}

TEST_F(ServerHttpTest, ListsArePagedAndItemsListed) {
  Start();
  // Returns how many locations one page holds. With 7 in all and size 3, pages 0, 1 and 2 hold 3,
  // 3 and 1; a page past the end is an empty list with 200, not an error.
  auto page = [&](const std::string& path) {
    auto answer = Get(path);
    EXPECT_EQ(answer->status, 200);
    return ReadJson<ListAnswer<Location>>(answer->body)->data->content->size();
  };
  EXPECT_EQ(page("/locations?pageNum=0&size=50"), files_.Root().empty() ? 0u : 7u);
  EXPECT_EQ(page("/locations?pageNum=1&size=3"), 3u);
  EXPECT_EQ(page("/locations?pageNum=2&size=3"), 1u);
  EXPECT_EQ(page("/locations?pageNum=9&size=3"), 0u);
  EXPECT_EQ(Get("/locations?pageNum=-1&size=3")->status, 422);
  EXPECT_EQ(Get("/locations?pageNum=0&size=zero")->status, 422);
  auto quests = ReadJson<ListAnswer<Quest>>(Get("/quests?pageNum=0&size=50")->body);
  ASSERT_TRUE(quests);
  EXPECT_TRUE(std::any_of(quests->data->content->begin(), quests->data->content->end(),
                          [](const Quest& q) { return q.nameCode == Content::kShareQuest; }));
  auto items = ReadJson<ItemsMessage>(Get("/items/all")->body);
  ASSERT_TRUE(items && items->data);
  EXPECT_GE(items->data->size(), 20u);
  for (const auto& item : *items->data) EXPECT_GT(item.updatedAt, 0);
}

TEST_F(ServerHttpTest, BuyingAndRemovingChangeTheStoredPlayer) {
  Start();
  const State state = Create();
  const Item offered = state.shop->front();
  auto bought = Get("/players/" + *state.id + "/buy/" + std::to_string(offered.id), As(state));
  // The starting money decides the outcome: with less than the price the purchase is refused with
  // 409, and the steps on the bought item are left out.
  const bool affordable = state.money >= offered.priceInStore;
  ASSERT_EQ(bought->status, affordable ? 200 : 409);
  if (affordable) {
    const State after = *ReadJson<StateData>(bought->body)->data;
    EXPECT_EQ(after.money, state.money - offered.priceInStore);
    EXPECT_EQ(after.inventory->back().id, offered.id);
    auto removed = Get("/players/" + *state.id + "/removeItem/" + std::to_string(offered.id), As(state));
    ASSERT_EQ(removed->status, 200);
    EXPECT_TRUE(ReadJson<StateData>(removed->body)->data->inventory->empty());
  }
  EXPECT_EQ(Get("/players/" + *state.id + "/buy/424242", As(state))->status, 404);
  EXPECT_EQ(Get("/players/" + *state.id + "/removeItem/424242", As(state))->status, 404);
}

TEST_F(ServerHttpTest, PacksPicturesTimeAndRemoteValues) {
  Start();
  auto updated = Get("/locales/en/updated");
  ASSERT_EQ(updated->status, 200);
  EXPECT_TRUE(std::regex_match(updated->body, std::regex(R"(\{"message":"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ"\})")))
      << updated->body;
  EXPECT_EQ(Get("/locales/de/updated")->status, 404);

  auto pack = Get("/uploads/i18n/en.json", {});
  ASSERT_EQ(pack->status, 200);
  EXPECT_NE(pack->body.find("\"event_101\""), std::string::npos);
  auto picture = Get("/uploads/game-images/item_tea_large.png");
  ASSERT_EQ(picture->status, 200);
  // A PNG starts with one non-letter byte and then the letters PNG, hence offset 1.
  EXPECT_EQ(picture->body.substr(1, 3), "PNG");
  EXPECT_EQ(picture->get_header_value("Content-Type"), "image/png");

  // Nothing outside the served folders is reachable, however the path is spelled.
  std::ofstream(std::filesystem::path(files_.Root()) / "secret.png") << "secret";
  // secret.png now exists in the content root, so a path that climbed out would have a real file
  // to find. The list spells the climb with plain dots, an encoded slash and encoded dots, aims at
  // other content files too, and ends with a missing picture and a zero byte in the name.
  for (const char* path : {"/uploads/game-images/../secret.png", "/uploads/game-images/..%2Fsecret.png",
                           "/uploads/game-images/%2e%2e/secret.png", "/uploads/game-images/../story/i18n/ru.json",
                           "/uploads/i18n/../items.json", "/uploads/i18n/..%2Fitems.json", "/uploads/i18n/fr.json",
                           "/uploads/game-images/missing_small.png", "/uploads/game-images/%00.png"}) {
    SCOPED_TRACE(path);
    auto answer = Get(path);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 404);
    EXPECT_EQ(answer->body.find("secret"), std::string::npos);
  }

  auto time = Get("/api/timezone/Europe/London", {});
  // London is +00:00 in winter and +01:00 in summer, so both pass at any time of year. The
  // fraction has six digits.
  EXPECT_TRUE(
      std::regex_search(time->body, std::regex(R"("datetime":"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{6}\+0[01]:00")")))
      << time->body;
  EXPECT_EQ(Get("/remote-config", {})->body, R"({"critical_version":120,"custom_state":1})");
  EXPECT_EQ(Get("/remote-config/custom_state", {})->body, R"({"key":"custom_state","value":1})");
  EXPECT_EQ(Get("/remote-config/other", {})->status, 404);
}

TEST_F(ServerHttpTest, StoryRequestsAnswerWithTheirEnvelopes) {
  Start();
  const State created = Create();
  const MoveData moved = Move(created);
  // The move records its event in the returned state, and that is what lets the variant be
  // answered next.
  EXPECT_EQ(moved.state->currentEvent, moved.event->id);
  EXPECT_EQ(moved.event->id, 101) << "a new character's first night";
  ASSERT_FALSE(moved.event->variants->empty());

  const SelectVariantData answered = Select(*moved.state, (*moved.event->variants)[0].id);
  EXPECT_EQ(answered.state->step, 1);
  EXPECT_EQ(answered.state->currentEvent, -1);
  EXPECT_TRUE(answered.addedItems && answered.removedItems && answered.yearlyRewardItems && answered.complitedQuests)
      << "lists are present, never null";

  State pending = *moved.state;
  pending.currentEvent = 900001;
  const SelectVariantData boosted = Select(pending, 9000013, true);
  // The variant costs 4 karma, and too little karma is no error: 6 becomes 2, while 3 stays 3.
  EXPECT_EQ(boosted.state->karma, pending.karma >= 4 ? pending.karma - 4 : pending.karma);

  const MoveData jumped = Move(*answered.state, "/players/move/900002");
  EXPECT_EQ(jumped.event->id, 900002);
  EXPECT_EQ(jumped.state->currentEvent, 900002);

  // The store follows the story: every answer is written before it goes out.
  server_->Stop();
  // Opens the same store again. Event 900002 was set by the last move alone, so finding it shows
  // that a move is stored as well as the answer to a variant.
  Start();
  auto stored = Get("/players/" + *created.id + "/state");
  ASSERT_EQ(stored->status, 200);
  EXPECT_EQ(ReadJson<StateData>(stored->body)->data->currentEvent, 900002);
}

// A state posted back is played as posted: the move's answer as it was written (the server keeps it
// for that post), the same with one field changed, and the same written with a space more (both read
// from the body) are each answered as the rules answer the state posted.
TEST_F(ServerHttpTest, AStatePostedBackIsPlayedAsPosted) {
  Start();
  const MoveData moved = Move(Create());
  ASSERT_TRUE(moved.state && moved.event);
  const std::string path = "/players/select_variant/" + std::to_string((*moved.event->variants)[0].id);
  const std::string asAnswered = WriteJson(*moved.state);
  State renamed = *moved.state;
  renamed.nickName = "Someone Else";
  // Uses the server's own content and seed, so that Select here must reach the same result as the
  // server without going through HTTP.
  const StoryRules rules(*server_->StoryContent(), options_.seed);
  // The kept answer goes to the first post of its very bytes: the last case.
  const std::pair<const char*, std::string> cases[] = {
      {"one field changed", WriteJson(renamed)}, {"written with a space", " " + asAnswered}, {"as answered", asAnswered}};
  // The leading space changes the bytes but not the state, so the kept answer cannot match and the
  // body has to be parsed.
  for (const auto& [name, body] : cases) {
    SCOPED_TRACE(name);
    auto answer = Post(*story_, path, body, As(*moved.state));
    ASSERT_TRUE(answer && answer->status == 200) << (answer ? answer->body : "no answer");
    Result<SelectVariantMessage> got = ReadJson<SelectVariantMessage>(answer->body);
    ASSERT_TRUE(got && got->data && got->data->state);
    SelectVariantMessage expected;
    // Select writes its result into *expected.data, which must exist before the call.
    expected.data.emplace();
    // Select returns a value that is false on success. The state is read from the very body
    // posted, so a changed nickname is expected in the answer too.
    ASSERT_FALSE(rules.Select(*ReadJson<State>(body), (*moved.event->variants)[0].id, false, *expected.data));
    got->data->state->updatedAt = expected.data->state->updatedAt = 0;  // the time of the answer
    EXPECT_EQ(WriteJson(*got), WriteJson(expected));
  }
}

TEST_F(ServerHttpTest, UnplayableStatesGet400AndOtherFaultsDoNot) {
  Start();
  const State state = Create();
  const std::string body = WriteJson(state);
  struct Case {
    const char* path;
    std::string body;
    int status;
  };
  // The first three bodies cannot be read as a State. The next four post a good state to a path
  // that names an unknown event, no number, or a variant when no event is waiting. An unknown
  // route is 404 instead.
  const std::vector<Case> cases = {
      {"/players/move", "{\"money\": \"lots\"}", 400},
      {"/players/move", "[1, 2]", 400},
      {"/players/move", "", 400},
      {"/players/move/4242424", body, 400},
      {"/players/move/abc", body, 400},
      {"/players/select_variant/1011", body, 400},  // no event waits for an answer
      {"/players/select_variant/x", body, 400},
      {"/players/unknown", body, 404},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " " + c.body.substr(0, 20));
    auto answer = Post(*story_, c.path, c.body);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, c.status);
    EXPECT_NE(answer->body.find("\"error\""), std::string::npos);
  }
  State pending = state;
  // Event 101 now waits, so the refusal is for the variant, which is not one of its own.
  pending.currentEvent = 101;
  EXPECT_EQ(Post(*story_, "/players/select_variant/9000011", WriteJson(pending))->status, 400)
      << "a variant of another event";

  std::string huge = body;
  // Trailing spaces leave the JSON valid, so size is the only reason to refuse it.
  huge.append(ReferenceServer::kMaxBody, ' ');
  auto tooLarge = Post(*story_, "/players/move", huge);
  ASSERT_TRUE(tooLarge);
  EXPECT_EQ(tooLarge->status, 413);
  EXPECT_EQ(Post(*story_, "/players/move", body)->status, 200) << "the server goes on after an oversized body";
}

TEST_F(ServerHttpTest, AWholeLiteSentenceIsPlayedThroughTheApiToRelease) {
  Start();
  State state = Create();
  // A fixed seed gives the same sequence in each run, since the standard defines the numbers
  // mt19937 produces.
  std::mt19937 choose(11);
  int released = 0, lives = 0;
  // A life may end in death, so up to 25 are played until one ends free. Each begins with a reset
  // of the last state, the first one too.
  for (; lives < 25 && released == 0; ++lives) {
    auto reset = Reset(state, "lite");
    ASSERT_EQ(reset->status, 200);
    state = *ReadJson<StateData>(reset->body)->data;
    int turns = 0;
    while (state.status == "alive") {
      // Bounds the loop: a life that is still going at its 400th turn fails the test instead of
      // running on.
      ASSERT_LT(++turns, 400) << "a lite sentence must end";
      const MoveData moved = Move(state);
      std::vector<const StoryVariant*> offered;
      for (const auto& variant : *moved.event->variants) {
        // The event may contain variants whose conditions fail or whose cost exceeds the money;
        // only the rest are candidates, and one must be left or the player would be stuck.
        if (Rules::IsOffered(*moved.state, variant.conditions) && variant.variantCost <= moved.state->money) {
          offered.push_back(&variant);
        }
      }
      ASSERT_FALSE(offered.empty());
      const StoryVariant& chosen = *offered[choose() % offered.size()];
      // Karma is used only for a variant that has a karma cost the state can pay.
      const bool useKarma = chosen.karmaCost > 0 && moved.state->karma >= chosen.karmaCost;
      state = *Select(*moved.state, chosen.id, useKarma).state;
    }
    EXPECT_TRUE(state.status == "free" || state.status == "dead") << *state.status;
    if (state.status == "free") {
      ++released;
      EXPECT_GE(state.termCounter, state.term);
    }
  }
  EXPECT_EQ(released, 1) << "no release in " << lives << " lives";
}

TEST_F(ServerHttpTest, APairOfPortsSplitsTheApiAndTheStoryAndExtraRoutesJoinTheApi) {
  Start(
      [](ServerOptions& options) {
        // Drops the single port so that the two separate ones count; 0 asks the system for a free
        // port.
        options.port.reset();
        options.apiPort = 0;
        options.storyPort = 0;
      },
      [](httplib::Server& api) {
        api.Get("/extra", [](const httplib::Request&, httplib::Response& response) {
          response.set_content("extra", "text/plain");
        });
      });
  EXPECT_NE(server_->ApiPort(), server_->StoryPort());
  const State state = Create();
  // Story routes are absent from the API port when the two are split, and the same post succeeds
  // on the other.
  EXPECT_EQ(Post(*api_, "/players/move", WriteJson(state))->status, 404);
  EXPECT_EQ(Post(*story_, "/players/move", WriteJson(state))->status, 200);
  EXPECT_EQ(Get("/extra")->body, "extra");
}

TEST(ReferenceServer, RefusesToStartOnDamagedContentNamingTheFault) {
  struct Case {
    const char* file;
    std::function<void(nlohmann::json&)> edit;
    const char* message;
  };
  // Each edit does one damage: a text the content needs is taken out, or a range ends at 970 where
  // 100 is the limit.
  const std::vector<Case> cases = {
      {"i18n/ru.json", [](nlohmann::json& v) { v.erase("loc_hospital"); },
       "i18n/ru.json: no translation for \"loc_hospital\""},
      {"balance.json", [](nlohmann::json& v) { v["chance"] = nlohmann::json::parse("[3, 970]"); },
       "balance.json: \"chance\" must be [min, max] within 0..100"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // The callback is given content files by name with their JSON, before the server reads them,
    // and changes the one the case names.
    ServerTestContent files([&](const std::string& file, nlohmann::json& value) {
      if (file == c.file) c.edit(value);
    });
    ServerOptions options = ServerOptions::InProcess();
    options.contentDir = files.Root();
    ReferenceServer server(options);
    const std::string error = server.Start();
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    EXPECT_FALSE(server.Running());
  }
}

TEST_F(ServerHttpTest, TheWebPageGetsThisServerAndTheOperatorsSettingsOfEveryKind) {
  const std::filesystem::path page = dataDir_ / "page";
  std::filesystem::create_directories(page);
  std::ofstream(page / "index.html") << "<!doctype html><title>page</title>";
  const std::filesystem::path extra = dataDir_ / "page-settings.toml";
  // One value of each kind: a fraction, a whole number, a boolean, a text with escapes and a list.
  // The doubled backslashes reach the file as TOML escapes, so the name is read as two lines with
  // quotes in it.
  std::ofstream(extra) << "[page]\nanswer_timeout_seconds = 1.5\nretries = 3\nsound = false\n"
                          "name = \"two\\nlines \\\"quoted\\\"\"\nhosts = [\"a\", \"b\"]\n";
  Start([&](ServerOptions& options) {
    options.webRoot = page.string();
    options.webSettings = extra.string();
  });

  const auto index = api_->Get("/");
  ASSERT_TRUE(index);
  EXPECT_EQ(index->status, 200);
  const auto answer = api_->Get("/morvane-settings.toml");
  ASSERT_TRUE(answer);
  ASSERT_EQ(answer->status, 200);
  Settings settings;
  ASSERT_FALSE(settings.LoadString(answer->body, "served")) << answer->body;
  EXPECT_EQ(settings.GetDouble("page.answer_timeout_seconds"), 1.5);
  EXPECT_EQ(settings.GetInt("page.retries"), 3);
  EXPECT_TRUE(settings.Has("page.sound"));
  // The default passed to GetBool is the opposite of the stored value, so a lost false would show
  // up as true.
  EXPECT_FALSE(settings.GetBool("page.sound", true));
  EXPECT_EQ(settings.GetString("page.name"), "two\nlines \"quoted\"");
  EXPECT_EQ(settings.GetStringList("page.hosts"), (std::vector<std::string>{"a", "b"}));
  // The token and the address are not in the extra file: the server adds them itself. The port may
  // differ between runs, so only the start of the URL is compared.
  EXPECT_EQ(settings.GetString("server.api_token"), kToken);
  EXPECT_EQ(settings.GetString("server.api_url").rfind("http://127.0.0.1:", 0), 0u) << answer->body;
}

TEST_F(ServerHttpTest, AWebPageSettingsFileThatDoesNotParseStopsTheStart) {
  const std::filesystem::path page = dataDir_ / "page";
  std::filesystem::create_directories(page);
  std::ofstream(page / "index.html") << "<!doctype html>";
  const std::filesystem::path extra = dataDir_ / "page-settings.toml";
  std::ofstream(extra) << "[page\n";
  options_.webRoot = page.string();
  options_.webSettings = extra.string();
  // The fixture's Start asserts success, so this test makes its own server to read the error.
  ReferenceServer server(options_);
  // rfind with position 0 checks the prefix only: the error begins with the name of the option at
  // fault.
  EXPECT_EQ(server.Start().rfind("--web-settings: ", 0), 0u);
}

}  // namespace
