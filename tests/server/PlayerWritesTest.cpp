// Players kept on disk by the reference server: each answer is in the player's row before it goes
// out, so a later write never loses to an earlier one, and only the client that holds a row's key
// writes it. Posted states beyond what a game reaches are refused, naming the field.
#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <random>

#include "server/Content.h"
#include "server/ReferenceServer.h"
#include "server/StateBounds.h"
#include "story/records/Json.h"
#include "story/records/Records.h"
#include "story/records/WireHeaders.h"
#include "tests/server/ServerTestContent.h"

namespace {

constexpr const char* kToken = "Te5tT0ken!for@the0server!PlayerWrites01";

// A player as a test sees him: the server does not change this copy, so a test must take over the
// state each answer returns.
struct Player {
  State state;
  std::string key;
};

// Each test has its own data folder, which outlives the server inside the test, so Restart can
// reopen it.
class PlayerWrites : public ::testing::Test {
 protected:
  PlayerWrites() {
    std::random_device device;
    dataDir_ = std::filesystem::temp_directory_path() / ("morvane-player-writes-" + std::to_string(device()));
    Start();
  }
  ~PlayerWrites() override {
    // The server is destroyed first so that it no longer uses the folder. The error_code overload
    // keeps a failed removal from throwing out of a destructor.
    server_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(dataDir_, ignored);
  }

  // Void, since ASSERT_EQ returns from its method. The client is made anew with the server, whose
  // port may have changed.
  void Start() {
    ServerOptions options = ServerOptions::InProcess();
    options.token = kToken;
    options.contentDir = content_.Root();
    options.dataDir = dataDir_.string();
    server_ = std::make_unique<ReferenceServer>(options);
    ASSERT_EQ(server_->Start(), "");
    client_ = std::make_unique<httplib::Client>("127.0.0.1", server_->ApiPort());
    client_->set_read_timeout(10, 0);
  }
  // A stop and a start on the same folder: what the store holds, and nothing held in memory.
  void Restart() {
    // Without this reset, Start would build the second server while the first one still existed on
    // the same folder.
    server_.reset();
    Start();
  }

  static httplib::Headers With(const std::string& key) {
    httplib::Headers headers{{"Authorization", kToken}};
    // An empty key sends no key header at all.
    if (!key.empty()) headers.emplace(WireHeaders::kPlayerKey, key);
    return headers;
  }

  static State StateOf(const httplib::Result& answer) {
    EXPECT_TRUE(answer && answer->status == 200) << (answer ? answer->body : "no answer");
    auto data = ReadJson<StateData>(answer ? answer->body : "");
    return data && data->data ? *data->data : State{};
  }

  Player Create() {
    auto answer = client_->Get("/players/createstate?crimeCategory=lite", With(""));
    // The key comes in a response header beside the state, and is later sent back in a header of
    // the same name.
    const std::string key = answer ? answer->get_header_value(WireHeaders::kPlayerKey) : "";
    EXPECT_EQ(key.size(), 64u) << "a fresh row comes with its key";
    return {StateOf(answer), key};
  }

  httplib::Result Reset(const Player& player, const std::string& key) {
    return client_->Post("/players/resetstate?crimeCategory=lite", With(key), WriteJson(player.state),
                         "application/json");
  }

  // A move and the answer to its event's first variant, as the player's client sends them.
  State Turn(const State& state, const std::string& key) {
    // The state posted second is the one the move returned, which carries the waiting event. If
    // the move cannot be read, the caller gets his own state back.
    auto moved = client_->Post("/players/move", With(key), WriteJson(state), "application/json");
    EXPECT_TRUE(moved && moved->status == 200) << (moved ? moved->body : "no answer");
    const auto move = ReadJson<MoveMessage>(moved ? moved->body : "");
    if (!move || !move->data) return state;
    const std::string path = "/players/select_variant/" + std::to_string(move->data->event->variants->front().id);
    auto selected = client_->Post(path.c_str(), With(key), WriteJson(*move->data->state), "application/json");
    EXPECT_TRUE(selected && selected->status == 200) << (selected ? selected->body : "no answer");
    const auto select = ReadJson<SelectVariantMessage>(selected ? selected->body : "");
    EXPECT_TRUE(select && WriteJson(*select) == selected->body) << "the answer is its message as written whole";
    return select && select->data ? *select->data->state : state;
  }

  // Looks up the row by the state's id and sends no key: reading a row needs only the token.
  State Stored(const State& state) {
    return StateOf(client_->Get(("/players/" + *state.id + "/state").c_str(), With("")));
  }

  ServerTestContent content_;
  std::filesystem::path dataDir_;
  std::unique_ptr<ReferenceServer> server_;
  std::unique_ptr<httplib::Client> client_;
};

TEST_F(PlayerWrites, EachAnswerIsInTheRowBeforeItGoesOut) {
  Player player = Create();
  const State answered = Turn(player.state, player.key);
  const State stored = Stored(answered);
  EXPECT_EQ(stored.step, answered.step);
  EXPECT_EQ(WriteJson(stored), WriteJson(answered));
}

TEST_F(PlayerWrites, ANewCharacterIsNotOverwrittenByTheOldOnesLastAnswer) {
  Player player = Create();
  // The turn leaves step 1 in the row, so a late write of that answer after the reset would be
  // seen as step 1 where 0 is expected.
  player.state = Turn(player.state, player.key);
  ASSERT_EQ(player.state.step, 1);
  const State reset = StateOf(Reset(player, player.key));
  EXPECT_EQ(reset.id, player.state.id) << "the player's own key keeps his row";
  EXPECT_EQ(reset.step, 0);
  // Empties the server's memory, so that Stored shows what reached the disk.
  Restart();
  const State stored = Stored(reset);
  EXPECT_EQ(stored.step, 0) << "the old character's answer came back over the new one";
  EXPECT_EQ(stored.firstNameCode, reset.firstNameCode);
}

TEST_F(PlayerWrites, APurchaseStartsFromTheLastAnswerAndIsKept) {
  Player player = Create();
  State state = player.state;
  // The state is played as posted, so the 500 enters the row with the first answer.
  state.money = 500;
  // Three turns put the row at step 3; a purchase made on the created state would answer with step
  // 0.
  for (int turn = 0; turn < 3; ++turn) state = Turn(state, player.key);
  ASSERT_EQ(state.step, 3);
  const Item offered = state.shop->front();
  const std::string path = "/players/" + *state.id + "/buy/" + std::to_string(offered.id);
  // The buy request carries only ids, no state, so the server must start from its own row.
  const State bought = StateOf(client_->Get(path.c_str(), With(player.key)));
  EXPECT_EQ(bought.step, 3) << "the purchase was made on an earlier state";
  EXPECT_EQ(bought.money, state.money - offered.priceInStore);
  Restart();
  const State stored = Stored(state);
  ASSERT_TRUE(stored.inventory);
  EXPECT_EQ(stored.inventory->size(), state.inventory->size() + 1) << "the purchase was lost";
  EXPECT_EQ(stored.step, 3);
}

TEST_F(PlayerWrites, ARowIsWrittenOnlyWithItsPlayersKey) {
  const Player owner = Create();
  const Player other = Create();
  std::string altered = owner.key;
  // Changes the last character only, so the key keeps its length and all but one of its
  // characters.
  altered.back() = altered.back() == 'a' ? 'b' : 'a';
  const State before = Stored(owner.state);
  const std::string buy = "/players/" + *owner.state.id + "/buy/" + std::to_string(owner.state.shop->front().id);

  // In order: no header, another row's real key, one character off, the right length with wrong
  // content, and the right key with a character too many.
  for (const std::string& forged : {std::string(), other.key, altered, std::string(64, '0'), owner.key + "0"}) {
    SCOPED_TRACE("key \"" + forged + "\"");
    State posing = owner.state;
    // The money marks the posted state: if one of these requests wrote the row, the comparison
    // with before would fail.
    posing.money = 900;
    const State answered = Turn(posing, forged);
    EXPECT_EQ(answered.step, 1) << "the story answers without the key: it needs only the posted state";
    auto bought = client_->Get(buy.c_str(), With(forged));
    ASSERT_TRUE(bought);
    EXPECT_EQ(bought->status, 403);
    const State reset = StateOf(Reset({posing, forged}, forged));
    EXPECT_NE(reset.id, owner.state.id) << "a reset without the key makes a row of its own";
    EXPECT_EQ(WriteJson(Stored(owner.state)), WriteJson(before)) << "the owner's row was written over";
  }
  State own = owner.state;
  // The same edit with the right key does reach the row, which shows that the key alone held back
  // the writes above.
  own.money = 900;
  const State answered = Turn(own, owner.key);
  EXPECT_EQ(WriteJson(Stored(answered)), WriteJson(answered)) << "the owner's key writes";
}

TEST_F(PlayerWrites, AbsurdStatesAreRefusedNamingTheField) {
  const Player player = Create();
  struct Case {
    // Breaks one field of a good state; field is the text the answer must contain.
    std::function<void(State&)> edit;
    std::string field;
  };
  // The nickname of 921,600 bytes stays under the body limit, so it is refused for its field with
  // 400. The length 5 keeps the zero byte in ab\0cd, where a plain literal would end at ab. 501
  // entries and strength 7 are one past their limits.
  const Case cases[] = {
      {[](State& s) { s.money = 1'000'000'000; }, "State.money: 1000000000 is out of range"},
      {[](State& s) { s.karma = 1'000'000'000; }, "State.karma: 1000000000 is out of range"},
      {[](State& s) { s.money = -5; }, "State.money: -5 is out of range"},
      {[](State& s) { s.nickName = std::string(900 * 1024, 'n'); }, "State.nickName: longer than 64 bytes"},
      {[](State& s) { s.nickName = std::string("ab\0cd", 5); }, "State.nickName: holds the control character 0x00"},
      {[](State& s) { s.firstNameCode = "line\nbreak"; }, "State.firstNameCode: holds the control character 0x0a"},
      {[](State& s) { s.inventory->assign(501, s.shop->front()); }, "State.inventory: more than 500 entries"},
      {[](State& s) { s.shop->front().priceInStore = -2'000'000'000; },
       "State.shop[0].priceInStore: -2000000000 is out of range"},
      {[](State& s) { s.strength = 7; }, "State.strength: 7 is out of range 0..6"},
      {[](State& s) { (*s.variables)["help"] = 2'000'000; }, "State.variables.help: 2000000 is out of range"},
      {[](State& s) { (*s.variables)[std::string(300, 'v')] = 1; },
       "State.variables." + std::string(300, 'v') + ": longer than 256 bytes"},
      {[](State& s) { s.quests->front().tags->front().endNode->name = "\x7f"; },
       "State.quests[0].tags[0].endNode.name: holds the control character 0x7f"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field.substr(0, 60));
    // A copy, so the edits do not add up and only one field is wrong per request.
    State state = player.state;
    c.edit(state);
    for (const char* path : {"/players/move", "/players/resetstate?crimeCategory=lite"}) {
      auto answer = client_->Post(path, With(player.key), WriteJson(state), "application/json");
      ASSERT_TRUE(answer);
      EXPECT_EQ(answer->status, 400) << path;
      EXPECT_NE(answer->body.find(c.field), std::string::npos) << answer->body.substr(0, 200);
    }
  }
  EXPECT_EQ(WriteJson(Stored(player.state)), WriteJson(player.state)) << "nothing out of bounds was stored";
  // nullopt means no field is out of bounds.
  EXPECT_EQ(StateBounds::Check(player.state, server_->StoryContent()->balance), std::nullopt)
      << "a state the server made keeps within its own bounds";
}

TEST_F(PlayerWrites, TheStoresFilesAndFolderAreTheirOwnersAlone) {
  Player player = Create();
  Turn(player.state, player.key);
  // Masks out the set-user-ID, set-group-ID and sticky bits.
  auto mode = [](const std::filesystem::path& path) {
    return std::filesystem::status(path).permissions() & std::filesystem::perms::all;
  };
  using std::filesystem::perms;
  EXPECT_EQ(mode(dataDir_), perms::owner_all);
  for (const char* file : {"players.sqlite", "players.sqlite-wal", "players.sqlite-shm"}) {
    SCOPED_TRACE(file);
    // SQLite keeps the -wal and -shm files only while a database is in use in write-ahead mode, so
    // a missing one is passed over.
    if (!std::filesystem::exists(dataDir_ / file)) continue;
    EXPECT_EQ(mode(dataDir_ / file), perms::owner_read | perms::owner_write);
  }
}

}  // namespace
