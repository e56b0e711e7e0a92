// The whole cloud path over real HTTP on loopback: a device signs in to the game service, the server auth
// code is exchanged for an ID token, the save goes through FireDatabase to the node store and comes back;
// another user's token, a spent code and a missing token are refused.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <thread>

#include "ostrel/MainThreadInvoker.h"
#include "platform/engine/GameObject.h"
#include "platform/http/CurlHttp.h"
#include "platform/services/DiskFiles.h"
#include "platform/services/FixedPaths.h"
#include "save/CloudAuth.h"
#include "save/CloudSaveSender.h"
#include "save/DatabaseHandler.h"
#include "save/FireDatabase.h"
#include "save/FirebaseAuthenticator.h"
#include "save/SaveManager.h"
#include "save/SaveText.h"
#include "server/cloud/CloudRoutes.h"
#include "server/storage/Storage.h"
#include "story/records/Json.h"
#include "tests/support/EngineFixture.h"

namespace {

using nlohmann::json;

// The stand-ins on their own loopback server, in a fresh store folder.
class CloudServer {
 public:
  // `idTokenLifetime` in seconds; the store's clock runs `clockAhead` seconds ahead of the system's.
  explicit CloudServer(bool developmentMode = false, std::int64_t idTokenLifetime = 3600)
      : path_(std::filesystem::temp_directory_path() /
              ("morvane-cloud-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++))),
        store_(OpenStore(path_, idTokenLifetime, clockAhead_)) {
    server_.set_tcp_nodelay(true);
    // Idle keep-alive connections of the game's client each hold a worker; enough for every client here.
    server_.new_task_queue = [] { return new httplib::ThreadPool(16); };
    CloudRoutes::AddAll(server_, *store_, developmentMode);
    // Binding first fixes the port, a free one picked by the system, before the thread starts to
    // listen. The wait below then holds the constructor until the server runs, so no test connects
    // too early.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // The order matters: stop() makes listen_after_bind() return, the join waits for that, and only
  // then is the store closed, because the routes were given `*store_`. The folder goes last, after
  // the store that keeps its data there.
  ~CloudServer() {
    server_.stop();
    thread_.join();
    store_.reset();
    std::filesystem::remove_all(path_);
  }

  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  httplib::Client Client() const { return httplib::Client("127.0.0.1", port_); }
  CloudStore& store() { return *store_; }
  // Moves the time the store sees without any waiting. The offset is atomic because the store may
  // read its clock on a server worker while the test thread changes it.
  void AdvanceClock(std::int64_t seconds) { *clockAhead_ += seconds; }

  // What the game service gives a device: its server auth code.
  std::string DeviceCode(const std::string& device) {
    auto answer = Client().Post("/cloud/games/games/v1/signin", json{{"deviceId", device}}.dump(), "application/json");
    EXPECT_TRUE(answer && answer->status == 200);
    return json::parse(answer->body)["serverAuthCode"].get<std::string>();
  }

 private:
  static std::unique_ptr<Storage> OpenStore(const std::filesystem::path& folder, std::int64_t idTokenLifetime,
                                            std::shared_ptr<std::atomic<std::int64_t>> ahead) {
    std::filesystem::create_directories(folder);
    StorageOptions options;
    options.dataDir = folder.string();
    options.idTokenLifetime = std::chrono::seconds(idTokenLifetime);
    // The lambda holds its own share of the offset, so the clock stays valid for as long as the
    // store keeps it. With the system at second 1000 and an offset of 10, the store reads 1010.
    options.clock = [ahead] {
      const auto now = std::chrono::system_clock::now().time_since_epoch();
      return std::chrono::duration_cast<std::chrono::seconds>(now).count() + ahead->load();
    };
    auto store = Storage::Open(options);
    // This runs inside a constructor's initializer list and returns a value, where ASSERT macros
    // cannot be used, so a store that does not open is reported by throwing.
    if (!store) throw std::runtime_error(store.Error());
    return std::move(store).Value();
  }

  // Together with the process id this gives each server its own folder, both within one test
  // program and between test programs running at the same time.
  static inline int counter_ = 0;
  // Has to stay declared before `store_`, as does `path_`: members are initialized in declaration
  // order, and OpenStore takes both while `store_` is being built.
  std::shared_ptr<std::atomic<std::int64_t>> clockAhead_ = std::make_shared<std::atomic<std::int64_t>>(0);
  std::filesystem::path path_;
  std::unique_ptr<Storage> store_;
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
};

// Points the game's cloud code at a loopback server through the settings and a real HTTP client,
// so the tests drive the same calls as the game and then look into the server's store directly.
// Work that finishes asynchronously needs the engine to be run, which SignIn and Wait do.
class CloudSave : public EngineFixture {
 protected:
  // The server outlives the game's HTTP client, whose open connections it would otherwise wait out.
  CloudServer server;
  ScopedServices services;
  std::vector<std::string> events;

  explicit CloudSave(std::int64_t idTokenLifetime = 3600) : server(false, idTokenLifetime) {
    Services::InstallHttp(std::make_shared<CurlHttp>());
    services.settings().Set("cloud.database_url", server.Url() + "/cloud/db");
    services.settings().Set("cloud.auth_url", server.Url() + "/cloud/auth");
    // The sign-in service, the user id and the save are reached through static accessors, so what
    // an earlier test in the same process left there has to be cleared before the components are
    // created.
    CloudAuth::Install(nullptr);
    DatabaseHandler::userId() = "";
    SaveManager::data().reset();
    SaveManager::links().sendEvent = [this](const std::string& name) { events.push_back(name); };
    GameObject::Create("Invoker")->AddComponent<MainThreadInvoker>();
    GameObject::Create("Database")->AddComponent<DatabaseHandler>();
  }
  // This body runs before the members are destroyed, so the database and the sign-in service are
  // let go while the server is still up.
  ~CloudSave() override {
    SaveManager::data().reset();
    DatabaseHandler::Database(nullptr);
    DatabaseHandler::userId() = "";
    CloudAuth::Install(nullptr);
  }

  // Gets a fresh code for the device and runs the engine until the authenticator calls back. The
  // callback also comes after a failed sign-in, so a test that needs a user has to look at
  // `userId()` itself.
  void SignIn(const std::string& device) {
    bool done = false;
    FirebaseAuthenticator().Authenticalte(server.DeviceCode(device), [&] { done = true; });
    ASSERT_TRUE(engine.RunUntil([&] { return done; }, 30));
  }

  // Runs the engine until the task completes and hands it back for inspection. A faulted task
  // counts as completed too, so callers can check IsFaulted() and Error() as well as Result().
  template <class T>
  Task<T> Wait(Task<T> task) {
    EXPECT_TRUE(engine.RunUntil([&] { return task.IsCompleted(); }, 30));
    return task;
  }

  static SaveData Sample(std::int32_t money) {
    SaveData save;
    State state;
    state.money = money;
    state.status = "alive";
    // A name outside ASCII takes multi-byte text through the encoding, the request and the store,
    // and back.
    state.firstNameCode = "Степан";
    save.state = state;
    save.years = 4;
    save.letterData = std::vector<LetterData>{{"letter_1"}};
    return save;
  }
};

TEST_F(CloudSave, ASaveReachesTheNodeAndComesBack) {
  SignIn("device-one-0001");
  const std::string user = DatabaseHandler::userId();
  ASSERT_FALSE(user.empty());
  EXPECT_EQ(DatabaseHandler::SaveNode(), "Saves/" + user);
  EXPECT_EQ(events, std::vector<std::string>{"Game_Sign_Up"}) << "a user without a save is new";
  // Kept for the check at the end of the test that the token shows up in no log line.
  const auto token = CloudAuth::DefaultInstance()->CurrentUser()->idToken;

  SaveManager::data() = Sample(321);
  SaveManager::Save(true);
  // Save returns before the write is done; this log line is the sign that it ended, so the node
  // can be read from the store afterwards.
  EXPECT_TRUE(engine.RunUntil([&] { return log->Contains(LogLevel::Info, "Posted data on Saves/" + user); }, 30));
  // Sample sets no id, so a positive one has to come from saving.
  EXPECT_GT(SaveManager::data()->id, 0);

  // Stored as the object {"data": save text}.
  const auto stored = server.store().ReadNode("Saves/" + user);
  ASSERT_TRUE(stored.has_value());
  const auto node = json::parse(*stored);
  ASSERT_TRUE(node.is_object());
  EXPECT_EQ(node.size(), 1u);
  // Both sides are written out as JSON again, so the comparison covers whatever WriteJson writes,
  // not a chosen few fields.
  EXPECT_EQ(WriteJson(*SaveText::Decode(node["data"].get<std::string>())), WriteJson(*SaveManager::data()));

  const auto remote = Wait(SaveManager::GetRemoteSave());
  // The lambda is evaluated only when the assertion fails. It lists the log with each line cut to
  // 300 characters, which keeps long lines from flooding the message.
  ASSERT_TRUE(remote.Result().has_value()) << [&] {
    std::string lines;
    for (const auto& line : log->Lines()) lines += line.text.substr(0, 300) + "\n";
    return lines;
  }();
  EXPECT_EQ(WriteJson(*remote.Result()), WriteJson(*SaveManager::data()));

  // Loading on a fresh start finds the same game in both places.
  SaveManager::data().reset();
  std::vector<int> scenes;
  SaveManager::LoadAllData([&](int scene) { scenes.push_back(scene); });
  EXPECT_TRUE(engine.RunUntil([&] { return !scenes.empty(); }, 30));
  EXPECT_EQ(scenes, std::vector<int>{2});
  // The reset above emptied the save in memory, so 321, the amount given to Sample, can only have
  // come back through loading.
  EXPECT_EQ(SaveManager::data()->state->money, 321);

  for (const auto& line : log->Lines()) EXPECT_EQ(line.text.find(token), std::string::npos) << line.text;
}

// The second user holds a valid token of their own, so the refusals here are about who owns the
// node and not about a bad sign-in. The node is tried first with plain HTTP and then through the
// game's client.
TEST_F(CloudSave, AnotherUsersTokenIsRefused) {
  SignIn("device-one-0001");
  const std::string first = DatabaseHandler::userId();
  SaveManager::data() = Sample(100);
  SaveManager::Save(true);
  ASSERT_TRUE(engine.RunUntil([&] { return server.store().ReadNode("Saves/" + first).has_value(); }, 30));

  SignIn("device-two-0002");
  const std::string second = DatabaseHandler::userId();
  ASSERT_NE(first, second);
  const auto token = CloudAuth::DefaultInstance()->CurrentUser()->idToken;

  auto client = server.Client();
  auto read = client.Get("/cloud/db/Saves/" + first + ".json?auth=" + token);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->status, 401);
  // The refusal must not carry any part of the stored object, whose one key is "data".
  EXPECT_EQ(read->body.find("data"), std::string::npos);
  auto write = client.Put("/cloud/db/Saves/" + first + ".json?auth=" + token, "{\"data\":\"x\"}", "application/json");
  ASSERT_TRUE(write);
  EXPECT_EQ(write->status, 401);
  EXPECT_NE(server.store().ReadNode("Saves/" + first), "{\"data\":\"x\"}");

  // Through the game's own client the refusal is a failed read, so loading counts the save as missing.
  DatabaseHandler::userId() = first;
  // Overwriting `userId()` changes only the node that SaveNode() names. The sign-in is still the
  // second user's, so the request asks for the first user's node with the wrong token.
  const auto task = Wait(DatabaseHandler::Database()->GetRawData(DatabaseHandler::SaveNode()));
  EXPECT_TRUE(task.IsFaulted());
  EXPECT_NE(task.Error().find("401"), std::string::npos) << task.Error();
  // The same refusal seen one level up: GetRawData faults, while GetRemoteSave completes with an
  // empty result.
  const auto remote = Wait(SaveManager::GetRemoteSave());
  EXPECT_FALSE(remote.Result().has_value());
}

TEST_F(CloudSave, ASignInForAUserWithASaveIsNotCountedAsNew) {
  SignIn("device-one-0001");
  SaveManager::data() = Sample(5);
  SaveManager::Save(true);
  const std::string user = DatabaseHandler::userId();
  // The save has to be on the server before the second sign-in looks for it, or the user would
  // still count as new.
  ASSERT_TRUE(engine.RunUntil([&] { return server.store().ReadNode("Saves/" + user).has_value(); }, 30));
  // Drops the event of the first sign-in, so an empty list at the end proves that the second one
  // sent nothing.
  events.clear();
  SignIn("device-one-0001");
  EXPECT_EQ(static_cast<std::string>(DatabaseHandler::userId()), user) << "the same device is the same user";
  EXPECT_TRUE(events.empty());
}

// The server never issued this code, so the exchange fails. The callback must come all the same,
// with no user set, or whoever waits for the sign-in would wait forever.
TEST_F(CloudSave, AFailedSignInStillCallsBack) {
  bool done = false;
  FirebaseAuthenticator().Authenticalte("4/not-a-code", [&] { done = true; });
  ASSERT_TRUE(engine.RunUntil([&] { return done; }, 30));
  EXPECT_TRUE(DatabaseHandler::userId().empty());
  EXPECT_TRUE(log->Contains(LogLevel::Info, "Authentication to firebase faulted"));
  EXPECT_TRUE(log->Contains(LogLevel::Error, "INVALID_SERVER_AUTH_CODE"));
}

// ID tokens that live a second, as the stand-in's setting allows, so tests see them expire.
class ShortSignIns : public CloudSave {
 protected:
  ShortSignIns() : CloudSave(1) {}

  // Saves the sample with `money` and lets the write end; the money the node holds then (-1: none).
  int SaveAndRead(std::int32_t money) {
    SaveManager::data()->state->money = money;
    SaveManager::Save(true);
    EXPECT_TRUE(engine.RunUntil([] { return !CloudSaveSender::Busy(); }, 30));
    const auto stored = server.store().ReadNode("Saves/" + static_cast<std::string>(DatabaseHandler::userId()));
    if (!stored) return -1;
    const auto save = SaveText::Decode(json::parse(*stored)["data"].get<std::string>());
    return save && save->state ? save->state->money : -1;
  }
  // The client renews a token a quarter of its life before it ends; the server has seen it expire.
  void PastTheTokensLife() {
    // Two clocks are involved. The server's jumps 10 seconds, well past a life of one second. The
    // client goes by real time and renews at three quarters of that life, 750 ms, which the 800 ms
    // sleep passes.
    server.AdvanceClock(10);
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
  }
};

TEST_F(ShortSignIns, AWriteAfterTheIdTokenExpiredStillLands) {
  SignIn("device-short-001");
  SaveManager::data() = Sample(1);
  // A first write with the original token shows that the sign-in works, so a failure after the
  // expiry can be put down to the renewal.
  EXPECT_EQ(SaveAndRead(10), 10);
  PastTheTokensLife();
  EXPECT_EQ(SaveAndRead(20), 20) << "the ID token is renewed with the refresh token";
  EXPECT_FALSE(CloudSaveSender::Behind());
  EXPECT_FALSE(log->Contains(LogLevel::Info, "refused the ID token")) << "renewed before it expired, not after";
  for (const auto& line : log->Lines()) EXPECT_EQ(line.text.find("refresh_token="), std::string::npos) << line.text;
}

TEST_F(ShortSignIns, ARestartStaysSignedInWithTheRememberedRefreshToken) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::temp_directory_path() / ("morvane-session-" + std::to_string(::getpid()));
  // A process id can come round again, and a session file left by an earlier run would make the
  // checks below pass or fail for the wrong reason.
  fs::remove_all(folder);
  fs::create_directories(folder);
  // Files and paths are installed before the sign-in so that its session is written to this
  // folder, where the second half of the test expects to find it.
  Services::InstallFiles(std::make_shared<DiskFiles>());
  Services::InstallPaths(std::make_shared<FixedPaths>(folder.string(), folder.string()));

  SignIn("device-short-002");
  const std::string user = DatabaseHandler::userId();
  const fs::path file = folder / RestCloudAuth::kSessionFile;
  ASSERT_TRUE(fs::exists(file));
  // The file holds a refresh token, so its mode must be exactly 0600: read and write for the owner
  // and nothing for anyone else.
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  const std::string stored = *Services::Files().ReadAllText(file.string());
  const std::string refreshToken = json::parse(stored)["refreshToken"].get<std::string>();
  EXPECT_FALSE(refreshToken.empty());

  // The next run: a fresh sign-in service, nobody signed in yet, the token long expired.
  CloudAuth::Install(nullptr);
  DatabaseHandler::userId() = "";
  GameObject::Create("Database 2")->AddComponent<DatabaseHandler>();
  PastTheTokensLife();
  // Constructing the authenticator is enough to restore the user: no code is exchanged, and the id
  // is checked on the next line without running the engine in between.
  FirebaseAuthenticator remembered;
  EXPECT_EQ(static_cast<std::string>(DatabaseHandler::userId()), user);
  SaveManager::data() = Sample(1);
  EXPECT_EQ(SaveAndRead(30), 30);
  for (const auto& line : log->Lines()) EXPECT_EQ(line.text.find(refreshToken), std::string::npos) << line.text;
  fs::remove_all(folder);
}

TEST_F(ShortSignIns, ARevokedSignInKeepsTheSavePendingUntilTheNextSignIn) {
  SignIn("device-short-003");
  SaveManager::data() = Sample(1);
  EXPECT_EQ(SaveAndRead(10), 10);
  // Ends the session on the server while the client still holds its tokens. The next write is
  // refused, and the renewal that follows fails too, because the refresh token no longer counts.
  server.store().RevokeSessions(DatabaseHandler::userId());
  EXPECT_EQ(SaveAndRead(20), 10) << "refused: the node keeps the last save that landed";
  EXPECT_TRUE(CloudSaveSender::Behind());
  EXPECT_TRUE(log->Contains(LogLevel::Info, "refused the ID token")) << "a refusal gets one renewal";
  EXPECT_TRUE(log->Contains(LogLevel::Warning, "the cloud sign-in has ended (INVALID_REFRESH_TOKEN)"));

  SignIn("device-short-003");
  EXPECT_EQ(SaveAndRead(30), 30);
  EXPECT_FALSE(CloudSaveSender::Behind());
}

// Tests the server's rules with a plain HTTP client, without the engine or the game's own cloud
// code. Each test that needs a server makes its own, so it can choose development mode.
class CloudRoutesRules : public ::testing::Test {
 protected:
  // Trades the device's code directly at the store, skipping the HTTP sign-in route, which has a
  // test of its own below.
  std::string Token(CloudServer& on, const std::string& device, std::string* user = nullptr) {
    auto session = on.store().ExchangeAuthCode(on.DeviceCode(device));
    EXPECT_TRUE(session.has_value());
    if (user) *user = session->userId;
    return session->idToken;
  }
};

TEST_F(CloudRoutesRules, TheStoreAnswersOnlyTheOwnerOfANode) {
  CloudServer server;
  std::string user;
  const std::string token = Token(server, "device-rules-01", &user);
  auto client = server.Client();
  struct Row {
    const char* name;
    std::string path;
    int status;
  };
  const std::string own = "/cloud/db/Saves/" + user + ".json";
  // Each path is tried with GET and with PUT, and both must answer the same status. Only the first
  // row is expected to write, so the value read after the loop is the one it stored.
  const Row rows[] = {
      {"own node", own + "?auth=" + token, 200},
      {"no token", own, 401},
      {"unknown token", own + "?auth=abc123", 401},
      {"the development node outside development mode", "/cloud/db/Saves/dev.json?auth=" + token, 401},
      {"the parent of every save", "/cloud/db/Saves.json?auth=" + token, 401},
      {"a node below the user's", "/cloud/db/Saves/" + user + "/x.json?auth=" + token, 401},
      {"a path with a dot segment", "/cloud/db/Saves/../Saves/" + user + ".json?auth=" + token, 400},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto get = client.Get(row.path);
    ASSERT_TRUE(get);
    EXPECT_EQ(get->status, row.status);
    auto put = client.Put(row.path, "{\"data\":\"AAAA\"}", "application/json");
    ASSERT_TRUE(put);
    EXPECT_EQ(put->status, row.status);
  }
  EXPECT_EQ(client.Get(own + "?auth=" + token)->body, "{\"data\":\"AAAA\"}");

  EXPECT_EQ(client.Put(own + "?auth=" + token, "{\"data\":", "application/json")->status, 400);
  // The body is 1,048,576 + 10 bytes of spaces, just over 1 MiB. Spaces alone are not valid JSON
  // either, so 413 instead of 400 shows that the size is judged before the content.
  EXPECT_EQ(client.Put(own + "?auth=" + token, std::string((1 << 20) + 10, ' '), "application/json")->status, 413);
  EXPECT_EQ(client.Get(own + "?auth=" + token)->body, "{\"data\":\"AAAA\"}") << "refused writes change nothing";
  EXPECT_EQ(client.Put(own + "?auth=" + token, "null", "application/json")->status, 200);
  EXPECT_EQ(client.Get(own + "?auth=" + token)->body, "null") << "writing null empties the node";
}

TEST_F(CloudRoutesRules, DevelopmentModeOpensTheDevelopmentNode) {
  CloudServer server(true);
  // This user's own node is not "dev", so the writes below succeed because of the mode and not
  // through ownership.
  const std::string token = Token(server, "device-rules-02");
  auto client = server.Client();
  EXPECT_EQ(client.Put("/cloud/db/Saves/dev.json?auth=" + token, "{\"data\":\"B\"}", "application/json")->status, 200);
  EXPECT_EQ(client.Get("/cloud/db/Saves/dev.json?auth=" + token)->body, "{\"data\":\"B\"}");
  EXPECT_EQ(client.Get("/cloud/db/Saves/dev.json")->status, 401) << "still only for a signed-in user";
}

TEST_F(CloudRoutesRules, ACodeWorksOnceAndDevicesAreChecked) {
  CloudServer server;
  auto client = server.Client();
  const std::string code = server.DeviceCode("device-rules-03");
  const auto exchange = [&](const std::string& body) {
    return client.Post("/cloud/auth/v1/accounts:signInWithServerAuthCode", body, "application/json");
  };
  auto first = exchange(json{{"serverAuthCode", code}}.dump());
  ASSERT_TRUE(first);
  EXPECT_EQ(first->status, 200);
  const auto answer = json::parse(first->body);
  EXPECT_TRUE(answer["localId"].is_string());
  EXPECT_TRUE(answer["idToken"].is_string());
  // Sends the very code that just succeeded, so the only difference is that it has been spent.
  auto again = exchange(json{{"serverAuthCode", code}}.dump());
  EXPECT_EQ(again->status, 400);
  EXPECT_NE(again->body.find("INVALID_SERVER_AUTH_CODE"), std::string::npos);
  EXPECT_EQ(exchange("{}")->status, 400);
  EXPECT_EQ(exchange("not json")->status, 400);

  // An empty id, one of five characters, one with spaces and one with a quote. dump() escapes the
  // quote, so the body stays valid JSON and the refusal is about the id itself.
  for (const char* device : {"", "short", "has spaces in it", "quote\"d-device"}) {
    auto refused = client.Post("/cloud/games/games/v1/signin", json{{"deviceId", device}}.dump(), "application/json");
    EXPECT_EQ(refused->status, 400) << device;
  }
}

TEST_F(CloudRoutesRules, NodePaths) {
  // Letters outside ASCII are allowed, and a single segment is enough.
  for (const char* good : {"Saves/u1", "Saves/dev", "a", "Saves/АБВ"})
    EXPECT_TRUE(CloudRoutes::IsNodePath(good)) << good;
  // Covers empty segments from a leading, trailing or doubled slash, dots anywhere in a segment,
  // the characters $ # [ ] and a control character.
  for (const char* bad :
       {"", "/Saves", "Saves/", "Saves//u", "Saves/.", "Saves/..", "a.b", "a$b", "a#b", "a[0]", "a\nb"}) {
    EXPECT_FALSE(CloudRoutes::IsNodePath(bad)) << bad;
  }
}

}  // namespace
