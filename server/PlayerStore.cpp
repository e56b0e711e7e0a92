/*
 * Keeps the players in one SQLite table, reached through one connection that a mutex shares among
 * threads. Open connects, sets the journal mode and brings the table up to date before it hands
 * the store out. Create and Save each work inside one transaction, which any early return rolls
 * back. A row's version starts at 1 and rises by one with each save, so a caller can tell whether
 * the row has moved since its Load.
 */
#include "server/PlayerStore.h"

#include <sqlite3.h>

#include <memory>

#include "platform/log/Log.h"
#include "server/cloud/Secrets.h"

namespace {

constexpr std::size_t kKeyBytes = 32;

// Owns one prepared statement. A failed prepare leaves stmt null, so callers test the object
// before they bind or step. It has to be gone before the connection closes, as sqlite3_close
// refuses while statements are open.
struct Statement {
  sqlite3_stmt* stmt = nullptr;
  Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr); }
  ~Statement() { sqlite3_finalize(stmt); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  explicit operator bool() const { return stmt != nullptr; }
  bool BindText(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the text need not outlive this call.
    // Parameters count from 1, result columns from 0.
    return sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) == SQLITE_OK;
  }
  bool BindInt(int index, std::int64_t value) { return sqlite3_bind_int64(stmt, index, value) == SQLITE_OK; }
  std::string Text(int column) const {
    // The text is fetched before its byte count, since fetching may convert the value and change
    // its length. A NULL column gives a null pointer and zero bytes, hence an empty string.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    return std::string(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt, column)));
  }
};

// Rolls back unless committed.
class Transaction {
 public:
  // IMMEDIATE takes the write lock at the start, so no other connection can change a row between
  // the read and the update that follows, and any wait for the lock happens here instead of
  // midway.
  explicit Transaction(sqlite3* db)
      : db_(db), open_(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK) {}
  ~Transaction() {
    if (open_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  explicit operator bool() const { return open_; }
  // A failed COMMIT leaves open_ set, so the destructor still rolls back.
  bool Commit() {
    if (!open_ || sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) return false;
    open_ = false;
    return true;
  }

 private:
  sqlite3* db_;
  bool open_;
};

}  // namespace

Result<std::unique_ptr<PlayerStore>> PlayerStore::Open(const std::string& path) {
  using Opened = Result<std::unique_ptr<PlayerStore>>;
  if (!path.empty()) {
    // Goes first because SQLite would otherwise create the file with its default permissions.
    if (const std::string error = Secrets::MakeOwnerOnlyFile(path); !error.empty()) {
      return Opened::Failure("cannot open the player store: " + error);
    }
  }
  sqlite3* db = nullptr;
  const std::string target = path.empty() ? ":memory:" : path;
  if (sqlite3_open_v2(target.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                      nullptr) != SQLITE_OK) {
    // A failed open usually still yields a handle: it holds the message, which is copied before
    // the close, and it must be closed too. Closing null does nothing.
    std::string error = db ? sqlite3_errmsg(db) : "out of memory";
    sqlite3_close(db);
    return Opened::Failure("cannot open the player store " + target + ": " + error);
  }
  // From here the store owns db, so the failures below close it through the destructor.
  std::unique_ptr<PlayerStore> store(new PlayerStore(db));
  // A lock held by another connection is waited for up to five seconds before a call reports busy.
  sqlite3_busy_timeout(db, 5000);
  // NORMAL: a commit survives the process being killed; only a power cut may lose the last few, and
  // the client keeps its own save of every state it was answered with.
  if (!path.empty() && !(store->Exec("PRAGMA journal_mode=WAL") && store->Exec("PRAGMA synchronous=NORMAL"))) {
    return Opened::Failure("cannot switch the player store to WAL: " + target);
  }
  if (!store->Migrate()) return Opened::Failure("cannot create the players table in " + target);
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

bool PlayerStore::Migrate() {
  if (!Exec("CREATE TABLE IF NOT EXISTS players (id INTEGER PRIMARY KEY AUTOINCREMENT, state TEXT NOT NULL, "
            "updated_at INTEGER NOT NULL DEFAULT (strftime('%s','now')))")) {
    return false;
  }
  // Stores of earlier servers have rows without a key: nobody can write them, they are only read.
  bool hasKey = false, hasVersion = false;
  {
    // The block finalizes this SELECT before ALTER TABLE runs, so no read is left open on the
    // connection.
    Statement columns(db_, "SELECT name FROM pragma_table_info('players')");
    while (columns && sqlite3_step(columns.stmt) == SQLITE_ROW) {
      const std::string name = columns.Text(0);
      hasKey |= name == "key_hash";
      hasVersion |= name == "version";
    }
  }
  // ADD COLUMN has no IF NOT EXISTS and fails on a column that is there, so each is added only
  // when missing, on a new table as well. Older rows get version 0 and a NULL key_hash, which Save
  // refuses.
  return (hasKey || Exec("ALTER TABLE players ADD COLUMN key_hash TEXT")) &&
         (hasVersion || Exec("ALTER TABLE players ADD COLUMN version INTEGER NOT NULL DEFAULT 0"));
}

std::optional<PlayerStore::Created> PlayerStore::Create(const std::function<std::string(std::int64_t id)>& makeState) {
  Created created;
  created.key = Secrets::RandomHex(kKeyBytes);
  const std::string keyHash = Secrets::Sha256Hex(created.key);
  std::lock_guard lock(mutex_);
  Transaction transaction(db_);
  if (!transaction) return std::nullopt;
  {
    // The state is built from its id, which is known only after an insert, so a placeholder row
    // goes in first and the update below fills it. Other connections see neither until the commit.
    Statement insert(db_, "INSERT INTO players (state, key_hash, version) VALUES ('', ?1, 1)");
    if (!insert || !insert.BindText(1, keyHash) || sqlite3_step(insert.stmt) != SQLITE_DONE) return std::nullopt;
    created.id = sqlite3_last_insert_rowid(db_);
  }
  // Runs with the mutex held and the transaction open: makeState must not call back into this
  // store, as the mutex is not recursive. If it throws, the transaction rolls back.
  const std::string state = makeState(created.id);
  Statement update(db_, "UPDATE players SET state = ?1 WHERE id = ?2");
  if (!update || !update.BindText(1, state) || !update.BindInt(2, created.id) ||
      sqlite3_step(update.stmt) != SQLITE_DONE || !transaction.Commit()) {
    return std::nullopt;
  }
  return created;
}

std::optional<PlayerStore::Stored> PlayerStore::Load(std::int64_t id) {
  std::lock_guard lock(mutex_);
  Statement select(db_, "SELECT state, version FROM players WHERE id = ?1");
  if (!select || !select.BindInt(1, id) || sqlite3_step(select.stmt) != SQLITE_ROW) return std::nullopt;
  return Stored{select.Text(0), sqlite3_column_int64(select.stmt, 1)};
}

// Load takes the mutex, so this must not be called with it held.
bool PlayerStore::Exists(std::int64_t id) { return Load(id).has_value(); }

PlayerStore::Write PlayerStore::Save(std::int64_t id, std::string_view key, const std::string& stateJson,
                                     std::optional<std::int64_t> expectedVersion) {
  // Hashed before the lock: the comparison below is of two hashes of equal length, in constant time.
  const std::string keyHash = Secrets::Sha256Hex(key);
  std::lock_guard lock(mutex_);
  Transaction transaction(db_);
  if (!transaction) return Write::Failed;
  std::int64_t version = 0;
  {
    Statement select(db_, "SELECT key_hash, version FROM players WHERE id = ?1");
    if (!select || !select.BindInt(1, id)) return Write::Failed;
    const int step = sqlite3_step(select.stmt);
    // DONE on the first step means that no row has this id; a result other than DONE or ROW is a
    // fault of the store.
    if (step == SQLITE_DONE) return Write::NoPlayer;
    if (step != SQLITE_ROW) return Write::Failed;
    const bool keyed = sqlite3_column_type(select.stmt, 0) != SQLITE_NULL;
    // The key is judged before the version, so a caller with a wrong key gets WrongKey even when
    // the row has moved. A NULL hash is caught by the type test, as Text would turn it into an
    // empty string.
    if (key.empty() || !keyed || !Secrets::Same(select.Text(0), keyHash)) return Write::WrongKey;
    version = sqlite3_column_int64(select.stmt, 1);
  }
  // Two callers that both loaded version 7 and expect it: the first save writes version 8, the
  // second gets Moved and changes nothing. Without an expected version the last save wins.
  if (expectedVersion && *expectedVersion != version) return Write::Moved;
  Statement update(db_, "UPDATE players SET state = ?1, version = ?2, updated_at = strftime('%s','now') WHERE id = ?3");
  if (!update || !update.BindText(1, stateJson) || !update.BindInt(2, version + 1) || !update.BindInt(3, id) ||
      sqlite3_step(update.stmt) != SQLITE_DONE || !transaction.Commit()) {
    return Write::Failed;
  }
  return Write::Written;
}
