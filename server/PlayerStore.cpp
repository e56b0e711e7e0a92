#include "server/PlayerStore.h"

#include <sqlite3.h>

#include <memory>

#include "platform/log/Log.h"

namespace {

struct Statement {
  sqlite3_stmt* stmt = nullptr;
  Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr); }
  ~Statement() { sqlite3_finalize(stmt); }
  explicit operator bool() const { return stmt != nullptr; }
};

}  // namespace

Result<std::unique_ptr<PlayerStore>> PlayerStore::Open(const std::string& path) {
  sqlite3* db = nullptr;
  const std::string target = path.empty() ? ":memory:" : path;
  if (sqlite3_open_v2(target.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                      nullptr) != SQLITE_OK) {
    std::string error = db ? sqlite3_errmsg(db) : "out of memory";
    sqlite3_close(db);
    return Result<std::unique_ptr<PlayerStore>>::Failure("cannot open the player store " + target + ": " + error);
  }
  std::unique_ptr<PlayerStore> store(new PlayerStore(db));
  sqlite3_busy_timeout(db, 5000);
  if (!path.empty() && !store->Exec("PRAGMA journal_mode=WAL")) {
    return Result<std::unique_ptr<PlayerStore>>::Failure("cannot switch the player store to WAL: " + target);
  }
  if (!store->Exec("CREATE TABLE IF NOT EXISTS players (id INTEGER PRIMARY KEY AUTOINCREMENT, state TEXT NOT NULL, "
                   "updated_at INTEGER NOT NULL DEFAULT (strftime('%s','now')))")) {
    return Result<std::unique_ptr<PlayerStore>>::Failure("cannot create the players table in " + target);
  }
  return store;
}

PlayerStore::~PlayerStore() { sqlite3_close(db_); }

bool PlayerStore::Exec(const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) == SQLITE_OK) return true;
  Log::Error(std::string("Player store: ") + (error ? error : "unknown error"));
  sqlite3_free(error);
  return false;
}

std::optional<std::int64_t> PlayerStore::Create(const std::function<std::string(std::int64_t id)>& makeState) {
  std::lock_guard lock(mutex_);
  if (!Exec("BEGIN IMMEDIATE")) return std::nullopt;
  std::int64_t id = 0;
  {
    Statement insert(db_, "INSERT INTO players (state) VALUES ('')");
    if (!insert || sqlite3_step(insert.stmt) != SQLITE_DONE) {
      Exec("ROLLBACK");
      return std::nullopt;
    }
    id = sqlite3_last_insert_rowid(db_);
  }
  const std::string state = makeState(id);
  Statement update(db_, "UPDATE players SET state = ?1, updated_at = strftime('%s','now') WHERE id = ?2");
  if (!update || sqlite3_bind_text(update.stmt, 1, state.data(), static_cast<int>(state.size()), SQLITE_TRANSIENT) ||
      sqlite3_bind_int64(update.stmt, 2, id) || sqlite3_step(update.stmt) != SQLITE_DONE) {
    Exec("ROLLBACK");
    return std::nullopt;
  }
  if (!Exec("COMMIT")) {
    Exec("ROLLBACK");
    return std::nullopt;
  }
  return id;
}

bool PlayerStore::Save(std::int64_t id, const std::string& stateJson) {
  std::lock_guard lock(mutex_);
  Statement upsert(
      db_,
      "INSERT INTO players (id, state) VALUES (?1, ?2) ON CONFLICT(id) DO UPDATE SET state = excluded.state, "
      "updated_at = strftime('%s','now')");
  return upsert && sqlite3_bind_int64(upsert.stmt, 1, id) == SQLITE_OK &&
         sqlite3_bind_text(upsert.stmt, 2, stateJson.data(), static_cast<int>(stateJson.size()), SQLITE_TRANSIENT) ==
             SQLITE_OK &&
         sqlite3_step(upsert.stmt) == SQLITE_DONE;
}

std::optional<std::string> PlayerStore::Load(std::int64_t id) {
  std::lock_guard lock(mutex_);
  Statement select(db_, "SELECT state FROM players WHERE id = ?1");
  if (!select || sqlite3_bind_int64(select.stmt, 1, id) != SQLITE_OK || sqlite3_step(select.stmt) != SQLITE_ROW) {
    return std::nullopt;
  }
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select.stmt, 0));
  return std::string(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(select.stmt, 0)));
}

bool PlayerStore::Exists(std::int64_t id) { return Load(id).has_value(); }
