// The game server's storage on both of its databases, each case run on each: SQLite files (the default)
// and PostgreSQL (a database of its own per test on the tests' server). A row is written only with its
// key and at the version asked; what one server wrote the next one reads; two servers on one database
// racing never lose a write nor share an id; codes and tokens work once and expire; a database that goes
// away is a StorageError, never a crash, until it is back; a database of a newer server is not touched.
#include <gtest/gtest.h>

#include <unistd.h>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <set>
#include <thread>

#include "platform/log/Log.h"
#include "server/storage/PostgresDatabase.h"
#include "server/storage/Schema.h"
#include "server/storage/Secrets.h"
#include "server/storage/SqliteDatabase.h"
#include "server/storage/Storage.h"
#include "server/storage/StorageError.h"
#include "tests/support/ScratchPostgres.h"

namespace {

enum class Backend { Sqlite, Postgres };

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Backend; without it a failure would print the parameter as raw bytes or a number.
void PrintTo(Backend backend, std::ostream* out) { *out << (backend == Backend::Sqlite ? "SQLite" : "PostgreSQL"); }

using Write = PlayerStore::Write;

// The id is quoted and the counter is not: StateJson(5, 7) gives {"id":"5","n":7}. CounterOf
// relies on that form.
std::string StateJson(std::int64_t id, int counter) {
  return "{\"id\":\"" + std::to_string(id) + "\",\"n\":" + std::to_string(counter) + "}";
}

// Skips the four characters of "n": and lets stoi stop at the closing brace. The state must
// contain that key: there is no check for a failed find.
int CounterOf(const std::string& state) { return std::stoi(state.substr(state.find("\"n\":") + 4)); }

// The process id separates test processes running side by side, and the atomic counter separates
// calls within one process.
std::string UniqueName(const char* prefix) {
  static std::atomic<int> counter{0};
  return std::string(prefix) + std::to_string(::getpid()) + "_" + std::to_string(counter++);
}

// Runs its cases once per backend. SetUp gives the test a database or folder of its own and a
// clock it can move; options_ is kept so that Open can start further servers on the same data.
class StorageTest : public ::testing::TestWithParam<Backend> {
 protected:
  void SetUp() override {
    if (GetParam() == Backend::Postgres) {
      ScratchPostgres& postgres = ScratchPostgres::Shared();
      // Skipping leaves SetUp here with store_ null and both names empty. GoogleTest still calls
      // TearDown, which is why that checks the names before cleaning up.
      if (!postgres.Available()) GTEST_SKIP() << postgres.Why();
      database_ = UniqueName("storage_");
      options_.databaseUrl = postgres.CreateDatabase(database_);
      ASSERT_FALSE(options_.databaseUrl.empty()) << "no database made on the tests' server";
    } else {
      folder_ = std::filesystem::temp_directory_path() / UniqueName("morvane-storage-");
      std::filesystem::create_directories(folder_);
      options_.dataDir = folder_.string();
    }
    // Servers opened from options_ read this one clock, so moving now_ moves time for them
    // together.
    options_.clock = [this] { return now_.load(); };
    store_ = Open();
    ASSERT_TRUE(store_);
  }

  void TearDown() override {
    // The storage goes first: PostgreSQL refuses a plain drop of a database that still has
    // connections, and the SQLite files should be closed before their folder is removed.
    store_.reset();
    if (!database_.empty()) ScratchPostgres::Shared().DropDatabase(database_);
    if (!folder_.empty()) {
      // The error_code overload keeps a failed removal from throwing out of TearDown.
      std::error_code ignored;
      std::filesystem::remove_all(folder_, ignored);
    }
  }

  // Another server on the same database (or a restart of this one).
  std::unique_ptr<Storage> Open() {
    // A failure is recorded without ending the test, and null comes back, so callers assert on the
    // pointer before using it.
    auto opened = Storage::Open(options_);
    EXPECT_TRUE(opened) << opened.Error();
    return opened ? std::move(opened).Value() : nullptr;
  }

  // The bare database of the players' tables, for what only a test does to it.
  std::shared_ptr<SqlDatabase> Raw() {
    if (GetParam() == Backend::Postgres) {
      auto database = PostgresDatabase::Open({options_.databaseUrl, 1, std::chrono::seconds(5)});
      EXPECT_TRUE(database) << database.Error();
      return database ? *database : nullptr;
    }
    auto database = SqliteDatabase::Open((folder_ / "players.sqlite").string(), SqliteDatabase::Sync::Normal);
    EXPECT_TRUE(database) << database.Error();
    return database ? *database : nullptr;
  }

  // The store picks the id and hands it to the callback, which lets the stored state carry its own
  // id.
  PlayerStore::Created Create(PlayerStore& store, int counter = 0) {
    return store.Create([counter](std::int64_t id) { return StateJson(id, counter); });
  }

  StorageOptions options_;
  // A fixed start in seconds: expiry depends on what a test adds and not on the real time. It is
  // atomic because racing threads may have their server read it.
  std::atomic<std::int64_t> now_{1'800'000'000};
  std::string database_;
  std::filesystem::path folder_;
  std::unique_ptr<Storage> store_;
};

TEST_P(StorageTest, APlayersRowIsWrittenOnlyWithHisKeyAndAtTheVersionAsked) {
  const auto owner = Create(*store_);
  const auto other = Create(*store_);
  ASSERT_NE(owner.id, other.id);
  ASSERT_EQ(owner.key.size(), 64u);
  // Changing the last letter to one that surely differs keeps the length at 64, so the refusal has
  // to come from the key's content and not from its size.
  std::string altered = owner.key;
  altered.back() = altered.back() == 'a' ? 'b' : 'a';

  // Any sends no version, Current the version just read, and Passed the one before it.
  enum class Expect { Any, Current, Passed };
  struct Case {
    const char* name;
    std::int64_t id;
    std::string key;
    Expect version;
    Write result;
  };
  // The rows run in order on one player, whose row starts at version 1. The first write makes it
  // 2, the refusals leave it there, and the Current row writes at 2 and makes it 3. The Passed row
  // then asks for 2 while 3 is stored and gets Moved.
  const Case cases[] = {
      {"his key", owner.id, owner.key, Expect::Any, Write::Written},
      {"no key", owner.id, "", Expect::Any, Write::WrongKey},
      {"another player's key", owner.id, other.key, Expect::Any, Write::WrongKey},
      {"his key with one letter changed", owner.id, altered, Expect::Any, Write::WrongKey},
      {"his key on a player nobody made", owner.id + 1000, owner.key, Expect::Any, Write::NoPlayer},
      {"his key at the version he read", owner.id, owner.key, Expect::Current, Write::Written},
      {"his key at a version since passed", owner.id, owner.key, Expect::Passed, Write::Moved},
  };
  int counter = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Loads the owner's row even when the case aims at another id, so a write that lands on the
    // wrong player shows up.
    const auto before = store_->Load(owner.id);
    ASSERT_TRUE(before);
    std::optional<std::int64_t> expected;
    if (c.version == Expect::Current) expected = before->version;
    if (c.version == Expect::Passed) expected = before->version - 1;
    // One above the number of writes made so far, hence different from the stored state: a write
    // that was refused but still carried out could not go unnoticed.
    const std::string state = StateJson(owner.id, counter + 1);
    EXPECT_EQ(store_->Save(c.id, c.key, state, expected), c.result);
    const auto after = store_->Load(owner.id);
    ASSERT_TRUE(after);
    if (c.result == Write::Written) {
      ++counter;
      EXPECT_EQ(after->state, state);
      EXPECT_EQ(after->version, before->version + 1);
    } else {
      EXPECT_EQ(after->state, before->state) << "a refused write changed the row";
      EXPECT_EQ(after->version, before->version);
    }
  }
  EXPECT_EQ(store_->Load(other.id)->state, StateJson(other.id, 0)) << "the other player's row was touched";
  // The refused write to an unknown id must not have created a row for it.
  EXPECT_FALSE(store_->Load(owner.id + 1000));
}

TEST_P(StorageTest, WhatOneServerWroteTheNextReads) {
  const auto player = Create(*store_);
  ASSERT_EQ(store_->Save(player.id, player.key, StateJson(player.id, 7)), Write::Written);
  const auto device = store_->SignInDevice("device-next-server-01");
  const auto session = store_->ExchangeAuthCode(device.serverAuthCode);
  ASSERT_TRUE(session);
  store_->WriteNode("Saves/" + session->userId, R"({"data":"AAAA"})");

  // The right side runs first, so the new server opens while the old one is still running; the old
  // one closes when the assignment replaces it.
  store_ = Open();
  ASSERT_TRUE(store_);
  const auto loaded = store_->Load(player.id);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->state, StateJson(player.id, 7));
  // Creation stores version 1 and the single Save makes it 2.
  EXPECT_EQ(loaded->version, 2);
  EXPECT_EQ(store_->Save(player.id, player.key, StateJson(player.id, 8)), Write::Written) << "the key still works";
  EXPECT_EQ(store_->SignInDevice("device-next-server-01").playerId, device.playerId);
  EXPECT_EQ(store_->UserOfToken(session->idToken), session->userId);
  EXPECT_TRUE(store_->Refresh(session->refreshToken));
  EXPECT_EQ(store_->ReadNode("Saves/" + session->userId), R"({"data":"AAAA"})");

  // Closes the server before the bare connection looks at the stored schema version.
  store_.reset();
  const auto raw = Raw();
  ASSERT_TRUE(raw);
  EXPECT_EQ(Schema::StoredVersion(*raw, Schema::Part::Players), Schema::NewestVersion(Schema::Part::Players));
  // The temporary server lives until the end of the statement, long enough for Create to use it.
  // Signing in the device must not have used up a player id, or the result would be more than one
  // higher.
  EXPECT_EQ(Create(*Open()).id, player.id + 1) << "ids go on after a restart";
}

TEST_P(StorageTest, TwoServersOnOneDatabaseNeverLoseAWriteNorShareAnId) {
  const std::unique_ptr<Storage> second = Open();
  ASSERT_TRUE(second);
  // Threads pick a server by t % 2, so 0 and 2 work on the first and 1 and 3 on the second: there
  // is racing within a server as well as between the two.
  Storage* servers[] = {store_.get(), second.get()};
  constexpr int kThreads = 4;

  // One list per thread, so the threads append without a lock.
  std::vector<std::int64_t> ids[kThreads];
  {
    // The jthreads join when the vector is destroyed, so the end of this block guarantees that the
    // lists are complete before they are read.
    std::vector<std::jthread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&, t] {
        for (int i = 0; i < 10; ++i) ids[t].push_back(Create(*servers[t % 2]).id);
      });
    }
  }
  // Four threads make ten players apiece. A shared id would collapse in the set and leave fewer
  // than 40.
  std::set<std::int64_t> distinct;
  for (const auto& made : ids) distinct.insert(made.begin(), made.end());
  EXPECT_EQ(distinct.size(), 40u) << "two servers gave out the same player id";

  // Purchases from both servers on one player: each reads, adds one, and writes only at the version read.
  const auto player = Create(*store_);
  constexpr int kEach = 15;
  {
    std::vector<std::jthread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&, t] {
        Storage& server = *servers[t % 2];
        // done moves on only after a successful write; a refused one loops back to a fresh read.
        // Say two threads read counter 5 at version 6: one stores 6 and makes the version 7, the
        // other gets Moved, reads 6 and tries 7.
        for (int done = 0; done < kEach;) {
          const auto read = server.Load(player.id);
          const int counter = CounterOf(read->state);
          if (server.Save(player.id, player.key, StateJson(player.id, counter + 1), read->version) == Write::Written) {
            ++done;
          }
        }
      });
    }
  }
  const auto final = store_->Load(player.id);
  // 4 threads with 15 writes each give a counter of 60. The version ends at 61, since the row
  // started at 1 and a write adds one to both.
  EXPECT_EQ(CounterOf(final->state), kThreads * kEach) << "a write was lost";
  EXPECT_EQ(final->version, 1 + kThreads * kEach);

  // A new device signing in on both at once gets one player; one code exchanged on both works once.
  std::string players[kThreads];
  {
    std::vector<std::jthread> threads;
    for (int t = 0; t < kThreads; ++t) {
      // Each thread fills its own element, and the results are compared after the join.
      threads.emplace_back([&, t] { players[t] = servers[t % 2]->SignInDevice("device-racing-0001").playerId; });
    }
  }
  for (const auto& signedIn : players) EXPECT_EQ(signedIn, players[0]);
  const std::string code = store_->SignInDevice("device-racing-0002").serverAuthCode;
  std::atomic<int> exchanged{0};
  {
    std::vector<std::jthread> threads;
    for (int t = 0; t < kThreads; ++t) {
      // Counts the exchanges that gave a session. The four threads offer the same code, so a check
      // and a spend that were not one atomic step could let two of them through.
      threads.emplace_back([&, t] { exchanged += servers[t % 2]->ExchangeAuthCode(code).has_value() ? 1 : 0; });
    }
  }
  EXPECT_EQ(exchanged.load(), 1) << "a code worked more than once";
}

TEST_P(StorageTest, CodesAndTokensWorkOnceAndExpire) {
  const auto first = store_->SignInDevice("device-expiry-0001");
  // Goes one second past the lifetime by moving the test's clock, so nothing has to wait.
  now_ += options_.authCodeLifetime.count() + 1;
  EXPECT_FALSE(store_->ExchangeAuthCode(first.serverAuthCode)) << "an expired code";

  const auto again = store_->SignInDevice("device-expiry-0001");
  EXPECT_EQ(again.playerId, first.playerId) << "a device keeps its player";
  const auto session = store_->ExchangeAuthCode(again.serverAuthCode);
  ASSERT_TRUE(session);
  // The clock has not moved since the code was issued, so the refusal comes from its being spent
  // and not from its age.
  EXPECT_FALSE(store_->ExchangeAuthCode(again.serverAuthCode)) << "a spent code";
  EXPECT_FALSE(store_->ExchangeAuthCode("4/never-given"));
  EXPECT_EQ(session->expiresIn, options_.idTokenLifetime.count());
  EXPECT_EQ(store_->UserOfToken(session->idToken), session->userId);
  EXPECT_FALSE(store_->UserOfToken("not-a-token"));

  // Passes the ID token's lifetime while staying within the refresh token's, which is what lets
  // the next step renew the session.
  now_ += options_.idTokenLifetime.count() + 1;
  EXPECT_FALSE(store_->UserOfToken(session->idToken)) << "an expired ID token";
  const auto refreshed = store_->Refresh(session->refreshToken);
  ASSERT_TRUE(refreshed);
  EXPECT_EQ(refreshed->userId, session->userId);
  // Refreshing gives a new ID token and leaves the refresh token as it was, so a client can go on
  // using the one it holds.
  EXPECT_EQ(refreshed->refreshToken, session->refreshToken);
  EXPECT_NE(refreshed->idToken, session->idToken);
  EXPECT_EQ(store_->UserOfToken(refreshed->idToken), session->userId);
  EXPECT_FALSE(store_->Refresh("not-a-refresh-token"));

  // A second session for the same user, so that the revocation below has two refresh tokens to
  // end.
  const auto later = store_->ExchangeAuthCode(store_->SignInDevice("device-expiry-0001").serverAuthCode);
  ASSERT_TRUE(later);
  EXPECT_EQ(later->userId, session->userId) << "a device keeps its cloud user";
  // A user who is not revoked, as the control: his tokens have to outlive the other's revocation.
  const auto otherUser = store_->ExchangeAuthCode(store_->SignInDevice("device-expiry-0002").serverAuthCode);
  ASSERT_TRUE(otherUser);

  store_->RevokeSessions(session->userId);
  EXPECT_FALSE(store_->Refresh(session->refreshToken)) << "a revoked refresh token";
  EXPECT_FALSE(store_->Refresh(later->refreshToken));
  EXPECT_FALSE(store_->UserOfToken(refreshed->idToken)) << "an ID token of a revoked user";
  EXPECT_EQ(store_->UserOfToken(otherUser->idToken), otherUser->userId) << "another user's session was revoked";

  // This user was never revoked, so age is what refuses his refresh token.
  now_ += options_.refreshTokenLifetime.count() + 1;
  EXPECT_FALSE(store_->Refresh(otherUser->refreshToken)) << "an expired refresh token";
}

TEST_P(StorageTest, NodesHoldWhatWasLastWritten) {
  // A path never written reads as no value, which is not an error.
  EXPECT_FALSE(store_->ReadNode("Saves/u1"));
  store_->WriteNode("Saves/u1", R"({"data":"A"})");
  store_->WriteNode("Saves/u2", R"({"data":"B"})");
  store_->WriteNode("Saves/u1", R"({"data":"C"})");
  EXPECT_EQ(store_->ReadNode("Saves/u1"), R"({"data":"C"})");
  // Starts with 9 bytes and grows by 16 at a time, as the five Cyrillic letters take two bytes
  // apiece in UTF-8. The loop stops at 921,609 bytes, just over 900 KiB, so both a size limit and
  // a mangled multi-byte letter would show in the comparison.
  std::string large = R"({"data":")";
  while (large.size() < 900 * 1024) large += "АБВгд0123+/";
  large += "\"}";
  store_->WriteNode("Saves/u1", large);
  EXPECT_EQ(store_->ReadNode("Saves/u1"), large);
  store_->WriteNode("Saves/u1", "null");
  EXPECT_FALSE(store_->ReadNode("Saves/u1")) << "null empties a node";
  // The neighbouring path keeps its value through the overwrites and the emptying of the other.
  EXPECT_EQ(store_->ReadNode("Saves/u2"), R"({"data":"B"})");
}

TEST_P(StorageTest, ADatabaseOfANewerServerIsRefusedUntouched) {
  const auto player = Create(*store_);
  // Shut down before the version is altered, so no server is working on the database while the
  // test changes it.
  store_.reset();
  const auto raw = Raw();
  ASSERT_TRUE(raw);
  // 99 only has to be above the newest version this server knows; keep it so if the schema grows.
  raw->Transact([](SqlTransaction& t) { t.Execute("UPDATE schema_versions SET version = 99 WHERE part = 'players'"); });
  const auto opened = Storage::Open(options_);
  ASSERT_FALSE(opened);
  EXPECT_NE(opened.Error().find("newer than this server"), std::string::npos) << opened.Error();
  // Read through the bare connection, since Storage will not open this database any more. The row
  // must be just as Create left it.
  const auto row = raw->InTransaction(
      [&](SqlTransaction& t) { return t.QueryRow("SELECT state FROM players WHERE id = $1", {player.id}); });
  ASSERT_TRUE(row);
  EXPECT_EQ(row->Text(0), StateJson(player.id, 0));
}

// A SQLite file is in the server's own process: only a database server goes away.
using OutageTest = StorageTest;

TEST_P(OutageTest, ADatabaseThatGoesAwayIsAStorageErrorUntilItIsBack) {
  ScratchPostgres& postgres = ScratchPostgres::Shared();
  const auto player = Create(*store_);
  // Both halves are needed. Without the ALTER the storage could reconnect at once, and without the
  // termination its open sessions would carry on, as the setting concerns new connections. With
  // allow set it still ends the open sessions but lets new ones in. The result is text from psql,
  // and the callers take an empty one as failure.
  const auto cut = [&](bool allow) {
    return postgres.Psql("ALTER DATABASE \"" + database_ + "\" ALLOW_CONNECTIONS " + (allow ? "true" : "false") +
                         "; SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity WHERE datname = '" +
                         database_ + "'");
  };

  ASSERT_FALSE(cut(false).empty());
  // The ten-second limit below covers the five failing calls together, two seconds apiece on
  // average, so a full connection wait in each of them would not fit if it were longer than that.
  const auto started = std::chrono::steady_clock::now();
  EXPECT_THROW(store_->Load(player.id), StorageError);
  EXPECT_THROW(store_->Save(player.id, player.key, StateJson(player.id, 1)), StorageError);
  EXPECT_THROW(Create(*store_), StorageError);
  EXPECT_THROW(store_->SignInDevice("device-outage-0001"), StorageError);
  EXPECT_THROW(store_->ReadNode("Saves/u1"), StorageError);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10)) << "each failure should be quick";

  ASSERT_FALSE(cut(true).empty());
  bool back = false;
  // Within a minute, however loaded the machine.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  // The save names no version, so it can be repeated: if a try was stored but its answer got lost,
  // the next one writes the same state again. StorageError is expected while the database is
  // returning; another exception would end the test.
  while (!back && std::chrono::steady_clock::now() < giveUp) {
    try {
      back = store_->Save(player.id, player.key, StateJson(player.id, 2)) == Write::Written;
    } catch (const StorageError&) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
  ASSERT_TRUE(back) << "the storage did not come back with the database";
  EXPECT_EQ(store_->Load(player.id)->state, StateJson(player.id, 2));

  // Connections the database ended while they were idle: the next work runs again on a fresh one.
  ASSERT_FALSE(cut(true).empty());
  // Nothing is caught here and there is no second try, so the retry has to happen inside Save; a
  // StorageError would fail the test.
  EXPECT_EQ(store_->Save(player.id, player.key, StateJson(player.id, 3)), Write::Written);
  EXPECT_EQ(store_->Load(player.id)->state, StateJson(player.id, 3));
}

// The generated names become the last part of the test's name, for example
// Databases/StorageTest.NodesHoldWhatWasLastWritten/Sqlite, and can be used in a filter.
// GoogleTest accepts letters, digits and underscores there.
INSTANTIATE_TEST_SUITE_P(Databases, StorageTest, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         [](const auto& info) { return info.param == Backend::Sqlite ? "Sqlite" : "Postgres"; });
// The alias gives the outage case a suite name of its own, so it can share the fixture and still
// run on PostgreSQL alone.
INSTANTIATE_TEST_SUITE_P(Databases, OutageTest, ::testing::Values(Backend::Postgres),
                         [](const auto&) { return "Postgres"; });

// Folders of earlier servers: the players table without the key columns (the first servers), or with
// them but without the version table; the cloud stand-in's own file beside it.
TEST(SqliteStorage, AFolderOfAnEarlierServerOpensWithItsPlayersAndSignIns) {
  // keyed tells whether the old table has the key_hash and version columns, and so whether the
  // player's key can work afterwards.
  struct Case {
    const char* name;
    const char* players;
    bool keyed;
  };
  const Case cases[] = {
      {"players without keys",
       "CREATE TABLE players (id INTEGER PRIMARY KEY AUTOINCREMENT, state TEXT NOT NULL, updated_at INTEGER NOT NULL "
       "DEFAULT (strftime('%s','now')))",
       false},
      {"players with keys",
       "CREATE TABLE players (id INTEGER PRIMARY KEY AUTOINCREMENT, state TEXT NOT NULL, updated_at INTEGER NOT NULL "
       "DEFAULT (strftime('%s','now')), key_hash TEXT, version INTEGER NOT NULL DEFAULT 0)",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto folder = std::filesystem::temp_directory_path() / UniqueName("morvane-earlier-");
    std::filesystem::create_directories(folder);
    const std::string key(64, 'k');
    {
      // Both files are written inside this block, so they are closed before the storage opens the
      // folder.
      auto players = SqliteDatabase::Open((folder / "players.sqlite").string(), SqliteDatabase::Sync::Normal);
      auto cloud = SqliteDatabase::Open((folder / "cloud.sqlite").string(), SqliteDatabase::Sync::Full);
      ASSERT_TRUE(players && cloud);
      (*players)->Transact([&](SqlTransaction& t) {
        t.Execute(c.players);
        // The first row of an AUTOINCREMENT table gets id 1, which matches the id inside the
        // state.
        t.Execute("INSERT INTO players (state) VALUES ('{\"id\":\"1\",\"n\":5}')");
        // The row holds the SHA-256 of the key and not the key, so Save has to hash what it is
        // given before comparing.
        if (c.keyed) t.Execute("UPDATE players SET key_hash = $1, version = 4", {Secrets::Sha256Hex(key)});
      });
      (*cloud)->Transact([](SqlTransaction& t) {
        t.Execute("CREATE TABLE devices (device TEXT PRIMARY KEY, player TEXT NOT NULL UNIQUE)");
        t.Execute("CREATE TABLE auth_codes (hash TEXT PRIMARY KEY, player TEXT NOT NULL, expires INTEGER NOT NULL)");
        t.Execute("CREATE TABLE users (player TEXT PRIMARY KEY, user TEXT NOT NULL UNIQUE)");
        t.Execute("CREATE TABLE id_tokens (hash TEXT PRIMARY KEY, user TEXT NOT NULL, expires INTEGER NOT NULL)");
        t.Execute("CREATE TABLE nodes (path TEXT PRIMARY KEY, value TEXT NOT NULL)");
        // These rows form a chain: the device leads to player gearlier, he to user uearlier, and
        // that user to the node Saves/uearlier. The checks below follow it from the device to the
        // saved data, so a link lost on opening would give the player a new, empty save.
        t.Execute("INSERT INTO devices VALUES ('device-earlier-01', 'gearlier')");
        t.Execute("INSERT INTO users VALUES ('gearlier', 'uearlier')");
        t.Execute("INSERT INTO nodes VALUES ('Saves/uearlier', '{\"data\":\"OLD\"}')");
      });
    }
    StorageOptions options;
    options.dataDir = folder.string();
    auto opened = Storage::Open(options);
    ASSERT_TRUE(opened) << opened.Error();
    Storage& store = **opened;
    // Read before the save below, which replaces the state in the keyed case.
    EXPECT_EQ(store.Load(1)->state, "{\"id\":\"1\",\"n\":5}");
    EXPECT_EQ(store.Save(1, key, "{}"), c.keyed ? Write::Written : Write::WrongKey)
        << "a row is written with its key, and a row without one never";
    // Numbering goes on after the old row: 1 is taken, so the new player gets 2.
    EXPECT_EQ(store.Create([](std::int64_t id) { return StateJson(id, 0); }).id, 2);
    const auto signIn = store.SignInDevice("device-earlier-01");
    EXPECT_EQ(signIn.playerId, "gearlier");
    const auto session = store.ExchangeAuthCode(signIn.serverAuthCode);
    ASSERT_TRUE(session);
    EXPECT_EQ(session->userId, "uearlier") << "the device's way back to its cloud save";
    EXPECT_EQ(store.ReadNode("Saves/uearlier"), "{\"data\":\"OLD\"}");
    // Replacing the result destroys the storage and closes its files before the folder goes. The
    // reference store is dangling from here on.
    opened = Result<std::unique_ptr<Storage>>::Failure("closed");
    std::filesystem::remove_all(folder);
  }
}

// The log is folded back into the file off the commits' way: a full log reaches the file once the
// writes stop, commits that never pause still have it started over, and every write reads back after a
// restart.
TEST(SqliteStorage, TheLogIsFoldedBackWhileCommitsGoOnAndNothingIsLost) {
  const auto folder = std::filesystem::temp_directory_path() / UniqueName("morvane-log-");
  std::filesystem::create_directories(folder);
  const std::string path = (folder / "players.sqlite").string();
  // A value of 12,000 bytes fits a page of 16,384, but two do not, so 400 rows need at least 400
  // pages.
  constexpr std::uintmax_t kPage = 16 * 1024;
  constexpr int kRows = 400;  // each a page of its own: half again the log of a checkpoint
  // The letter depends on both row and round: row 3 is all 'd' in round 0 and all 'h' in round 4.
  // A row left over from an earlier round therefore differs from the expected one.
  const auto value = [](int row, int round) {
    return std::string(12'000, static_cast<char>('a' + (row + round) % 26));
  };
  {
    auto opened = SqliteDatabase::Open(path, SqliteDatabase::Sync::Normal);
    ASSERT_TRUE(opened) << opened.Error();
    SqlDatabase& database = **opened;
    database.Transact([](SqlTransaction& t) { t.Execute("CREATE TABLE rows (id INTEGER PRIMARY KEY, value TEXT)"); });
    // One transaction per row, so the log grows by separate commits as it would under a server's
    // load.
    for (int row = 0; row < kRows; ++row) {
      database.Transact([&](SqlTransaction& t) {
        t.Execute("INSERT INTO rows (id, value) VALUES ($1, $2)", {std::int64_t{row}, value(row, 0)});
      });
    }
    // Nobody commits now: only the checkpointer can bring the rows into the file.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The bound is 4,800,000 bytes, the text of the rows without any page overhead, so the file
    // must pass it once they are all in.
    while (std::filesystem::file_size(path) < kRows * 12'000u && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The loop also ends when the 30 seconds run out, so the size has to be checked again.
    EXPECT_GE(std::filesystem::file_size(path), kRows * 12'000u) << "the full log never reached the file";

    std::uintmax_t longest = 0;
    for (int round = 1; round <= 4; ++round) {
      for (int row = 0; row < kRows; ++row) {
        database.Transact([&](SqlTransaction& t) {
          t.Execute("UPDATE rows SET value = $1 WHERE id = $2", {value(row, round), std::int64_t{row}});
        });
        // SQLite keeps its write-ahead log beside the database under this suffix. The size is
        // taken after each commit because the peak matters, not the size at the end.
        longest = std::max(longest, std::filesystem::file_size(path + "-wal"));
      }
    }
    // Four rounds rewrite at least 400 pages each, and a log that only grew would hold a copy of
    // them all: 400 * 4 * 16,384 = 26,214,400 bytes or more. Staying below that means its space
    // was used again.
    EXPECT_LT(longest, kRows * 4 * kPage) << "the log was never started over";
  }
  // The first handle went with the block above, so these rows come from what was left on disk.
  auto reopened = SqliteDatabase::Open(path, SqliteDatabase::Sync::Normal);
  ASSERT_TRUE(reopened) << reopened.Error();
  (*reopened)->Transact([&](SqlTransaction& t) {
    const auto rows = t.Query("SELECT id, value FROM rows ORDER BY id");
    // A failed ASSERT inside the lambda returns from the lambda alone, so the folder is still
    // removed below.
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(kRows));
    for (int row = 0; row < kRows; ++row) {
      ASSERT_EQ(rows[static_cast<std::size_t>(row)].Text(1), value(row, 4)) << "row " << row;
    }
  });
  // Closes the database before its folder is deleted.
  reopened = Result<std::shared_ptr<SqliteDatabase>>::Failure("closed");
  std::filesystem::remove_all(folder);
}

TEST(PostgresStorage, AnUnreachableDatabaseFailsToOpenInTimeWithoutItsPassword) {
  // An empty folder to name as the host: libpq takes an absolute path there as the directory of a
  // Unix socket. With no socket in it the connection fails locally, without depending on a
  // network.
  const auto nowhere = std::filesystem::temp_directory_path() / UniqueName("morvane-no-postgres-");
  std::filesystem::create_directories(nowhere);
  // Has to exist before Open, so that the lines logged during the failed attempts are captured
  // too.
  ScopedLogCapture log;
  StorageOptions options;
  // %21 is the escaped '!', so the password has an encoded and a decoded form. Both begin with
  // "Secret", and one search finds either.
  options.databaseUrl = "postgresql://morvane:Secret%21Pass@/morvane?host=" + nowhere.string();
  options.connectWait = std::chrono::seconds(1);
  const auto started = std::chrono::steady_clock::now();
  const auto opened = Storage::Open(options);
  // Well past the second asked for, however loaded the machine, and short of the default wait.
  EXPECT_LT(std::chrono::steady_clock::now() - started, StorageOptions{}.connectWait * 4 / 5);
  ASSERT_FALSE(opened);
  EXPECT_NE(opened.Error().find("cannot reach PostgreSQL at postgresql://morvane:***@/morvane"), std::string::npos)
      << opened.Error();
  EXPECT_EQ(opened.Error().find("Secret"), std::string::npos) << opened.Error();
  // Logs the full address and the decoded password on purpose: the masking has to work in the log
  // itself, even for a caller that does not redact.
  Log::Error("the address was " + options.databaseUrl + ", decoded Secret!Pass");
  for (const auto& line : log->Lines()) EXPECT_EQ(line.text.find("Secret"), std::string::npos) << line.text;
  std::filesystem::remove_all(nowhere);

  // An address that is not PostgreSQL's is refused, not quietly replaced by SQLite files in a
  // folder, and the error has to name the scheme that is expected.
  for (const char* url : {"mysql://morvane@db/morvane", "sqlite:players.db", "players.sqlite"}) {
    StorageOptions wrong;
    wrong.databaseUrl = url;
    const auto refused = Storage::Open(wrong);
    ASSERT_FALSE(refused) << url;
    EXPECT_NE(refused.Error().find("postgresql://"), std::string::npos) << refused.Error();
  }
}

}  // namespace
