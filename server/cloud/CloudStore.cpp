/*
 * Keeps devices, players, users, tokens and save nodes in one SQLite database. A device leads to a
 * player, a short-lived code for that player leads to a user, and an ID token for that user is
 * later looked up to tell who is calling. Codes and tokens are stored as hashes, so the plain text
 * exists only in the value returned to the caller. The public operations share one connection and
 * take the mutex first; those that write several tables also run in a transaction.
 */
#include "server/cloud/CloudStore.h"

#include <sqlite3.h>

#include <stdexcept>
#include <vector>

#include "server/cloud/Secrets.h"

namespace {

// One prepared statement, finalized on every path.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) : db_(db) {
    // When this throws, the destructor does not run, but a failed prepare leaves no statement to
    // finalize.
    if (sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr) != SQLITE_OK) Throw("prepare");
  }
  ~Statement() { sqlite3_finalize(statement_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // Parameters are numbered from 1, while the columns read by Text and Int start at 0. Returning
  // the statement lets calls be chained.
  Statement& Bind(int index, const std::string& text) {
    // SQLITE_TRANSIENT makes SQLite copy the text at once, so a temporary such as a fresh hash may
    // be bound.
    sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Statement& Bind(int index, std::int64_t value) {
    sqlite3_bind_int64(statement_, index, value);
    return *this;
  }
  // True while a row is there to read.
  bool Step() {
    const int result = sqlite3_step(statement_);
    if (result == SQLITE_ROW) return true;
    if (result != SQLITE_DONE) Throw("step");
    return false;
  }
  std::string Text(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    // A NULL column reads as an empty string. The byte count is asked for after the text, so it
    // measures the UTF-8 form just fetched.
    return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column))) : std::string();
  }
  std::int64_t Int(int column) const { return sqlite3_column_int64(statement_, column); }

 private:
  [[noreturn]] void Throw(const char* what) const {
    throw std::runtime_error(std::string("cloud store: ") + what + ": " + sqlite3_errmsg(db_));
  }
  sqlite3* db_;
  sqlite3_stmt* statement_ = nullptr;
};

void Exec(sqlite3* db, const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    // The message is copied before its buffer is freed, because the exception needs it afterwards.
    const std::string message = error ? error : "unknown error";
    sqlite3_free(error);
    throw std::runtime_error("cloud store: " + message);
  }
}

// Several statements as one transaction.
class Transaction {
 public:
  // IMMEDIATE takes the write lock at the start, so no other connection can write between a lookup
  // and the insert that depends on it.
  explicit Transaction(sqlite3* db) : db_(db) { Exec(db_, "BEGIN IMMEDIATE"); }
  ~Transaction() {
    // Calls SQLite directly because Exec throws, and a destructor that throws while an exception
    // is passing would end the program.
    if (!done_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  void Commit() {
    Exec(db_, "COMMIT");
    // Set only after COMMIT succeeded, so a failed commit is still rolled back.
    done_ = true;
  }

 private:
  sqlite3* db_;
  bool done_ = false;
};

}  // namespace

CloudStore::CloudStore(const std::string& path, Options options) : options_(options) {
  // The store holds the hashes of sign-in codes and tokens: its files are its owner's alone.
  if (path != ":memory:") {
    // Done before SQLite opens the path, so the file already has its owner-only mode when the
    // first data is written. An in-memory store has no file to restrict.
    if (const std::string error = Secrets::MakeOwnerOnlyFile(path); !error.empty()) {
      throw std::runtime_error("cloud store: " + error);
    }
  }
  if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                      nullptr) != SQLITE_OK) {
    // SQLite usually hands out a handle even when opening fails; the message belongs to that
    // handle and must be copied before it is closed.
    const std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    db_ = nullptr;
    throw std::runtime_error("cloud store: cannot open " + path + ": " + message);
  }
  try {
    // Waits up to 5000 ms for a lock held by another connection instead of failing at once. Set
    // first, so that it also covers the statements below.
    sqlite3_busy_timeout(db_, 5000);
    Exec(db_, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;");
    Exec(
        db_,
        "CREATE TABLE IF NOT EXISTS devices (device TEXT PRIMARY KEY, player TEXT NOT NULL UNIQUE);"
        "CREATE TABLE IF NOT EXISTS auth_codes (hash TEXT PRIMARY KEY, player TEXT NOT NULL, expires INTEGER NOT NULL);"
        "CREATE TABLE IF NOT EXISTS users (player TEXT PRIMARY KEY, user TEXT NOT NULL UNIQUE);"
        "CREATE TABLE IF NOT EXISTS id_tokens (hash TEXT PRIMARY KEY, user TEXT NOT NULL, expires INTEGER NOT NULL);"
        "CREATE TABLE IF NOT EXISTS nodes (path TEXT PRIMARY KEY, value TEXT NOT NULL);");
  } catch (...) {
    // A constructor that throws gets no destructor call, so the connection is closed here.
    sqlite3_close(db_);
    throw;
  }
}

CloudStore::~CloudStore() { sqlite3_close(db_); }

// Whole seconds of wall-clock time, since expiry times are stored and must still mean the same
// after a restart.
std::int64_t CloudStore::Now() const {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// The same device gets the same player on each sign-in, but a new code; earlier codes stay valid
// until they are spent or expire.
CloudStore::DeviceSignIn CloudStore::SignInDevice(const std::string& deviceId) {
  const std::lock_guard lock(mutex_);
  // Declared after the lock and so destroyed before it: the rollback ends before another thread
  // can begin a transaction on the shared connection.
  Transaction transaction(db_);
  std::string player;
  {
    Statement find(db_, "SELECT player FROM devices WHERE device = ?");
    find.Bind(1, deviceId);
    if (find.Step()) player = find.Text(0);
  }
  if (player.empty()) {
    player = "g" + Secrets::RandomHex(10);
    Statement insert(db_, "INSERT INTO devices (device, player) VALUES (?, ?)");
    insert.Bind(1, deviceId).Bind(2, player).Step();
  }
  const std::string code = "4/" + Secrets::RandomHex(24);
  {
    Statement purge(db_, "DELETE FROM auth_codes WHERE expires < ?");
    purge.Bind(1, Now()).Step();
  }
  Statement insert(db_, "INSERT INTO auth_codes (hash, player, expires) VALUES (?, ?, ?)");
  insert.Bind(1, Secrets::Sha256Hex(code)).Bind(2, player).Bind(3, Now() + options_.authCodeLifetime.count()).Step();
  transaction.Commit();
  return {player, code};
}

std::optional<CloudStore::UserSession> CloudStore::ExchangeAuthCode(const std::string& serverAuthCode) {
  const std::lock_guard lock(mutex_);
  Transaction transaction(db_);
  std::string player;
  {
    Statement find(db_, "SELECT player, expires FROM auth_codes WHERE hash = ?");
    find.Bind(1, Secrets::Sha256Hex(serverAuthCode));
    if (!find.Step()) return std::nullopt;
    // The last second still counts: a code expiring at 1000 is accepted at 1000 and refused at
    // 1001. Returning here rolls back a transaction that has written nothing.
    if (find.Int(1) < Now()) return std::nullopt;
    player = find.Text(0);
  }
  {
    // A code is spent by its first exchange.
    Statement spend(db_, "DELETE FROM auth_codes WHERE hash = ?");
    // Shares the transaction with the token insert below, so if a later step fails the code is not
    // lost and can be exchanged again.
    spend.Bind(1, Secrets::Sha256Hex(serverAuthCode)).Step();
  }
  std::string user;
  {
    Statement find(db_, "SELECT user FROM users WHERE player = ?");
    find.Bind(1, player);
    if (find.Step()) user = find.Text(0);
  }
  // The user id is made at the player's first exchange and found again at later ones, so the saves
  // stay with the player.
  if (user.empty()) {
    user = Secrets::RandomHex(14);
    Statement insert(db_, "INSERT INTO users (player, user) VALUES (?, ?)");
    insert.Bind(1, player).Bind(2, user).Step();
  }
  const std::string token = Secrets::RandomHex(32);
  {
    Statement purge(db_, "DELETE FROM id_tokens WHERE expires < ?");
    purge.Bind(1, Now()).Step();
  }
  Statement insert(db_, "INSERT INTO id_tokens (hash, user, expires) VALUES (?, ?, ?)");
  insert.Bind(1, Secrets::Sha256Hex(token)).Bind(2, user).Bind(3, Now() + options_.idTokenLifetime.count()).Step();
  transaction.Commit();
  return UserSession{user, token, options_.idTokenLifetime.count()};
}

std::optional<std::string> CloudStore::UserOfToken(const std::string& idToken) {
  const std::lock_guard lock(mutex_);
  Statement find(db_, "SELECT user, expires FROM id_tokens WHERE hash = ?");
  find.Bind(1, Secrets::Sha256Hex(idToken));
  // An expired token is treated like an unknown one; its row stays until the next code exchange
  // purges it.
  if (!find.Step() || find.Int(1) < Now()) return std::nullopt;
  return find.Text(0);
}

std::optional<std::string> CloudStore::ReadNode(const std::string& path) {
  const std::lock_guard lock(mutex_);
  Statement find(db_, "SELECT value FROM nodes WHERE path = ?");
  find.Bind(1, path);
  if (!find.Step()) return std::nullopt;
  return find.Text(0);
}

void CloudStore::WriteNode(const std::string& path, const std::string& json) {
  const std::lock_guard lock(mutex_);
  // Writing null deletes the node, so a later read finds nothing. The comparison is with the exact
  // text.
  if (json == "null") {
    Statement erase(db_, "DELETE FROM nodes WHERE path = ?");
    erase.Bind(1, path).Step();
    return;
  }
  // Inserts or replaces in one statement, so a repeated write to a path needs no lookup first.
  Statement write(
      db_, "INSERT INTO nodes (path, value) VALUES (?, ?) ON CONFLICT(path) DO UPDATE SET value = excluded.value");
  write.Bind(1, path).Bind(2, json).Step();
}
