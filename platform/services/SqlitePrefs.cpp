#include "platform/services/SqlitePrefs.h"

#include <fmt/format.h>
#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <ctime>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>

#include "platform/log/Log.h"

namespace fs = std::filesystem;

namespace {

struct OpenFailure {
  int code;
  std::string message;
};

// Resets a statement on every way out, so the next use starts clean and no read lock is kept.
class StatementUse {
 public:
  explicit StatementUse(sqlite3_stmt* statement) : statement_(statement) {}
  ~StatementUse() {
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
  }
  StatementUse(const StatementUse&) = delete;
  StatementUse& operator=(const StatementUse&) = delete;
  sqlite3_stmt* operator*() const { return statement_; }

 private:
  sqlite3_stmt* statement_;
};

int BindText(sqlite3_stmt* statement, int index, std::string_view text) {
  // An empty view may carry a null pointer, which SQLite would bind as NULL rather than "".
  return sqlite3_bind_text64(statement, index, text.empty() ? "" : text.data(), text.size(), SQLITE_TRANSIENT,
                             SQLITE_UTF8);
}

std::optional<OpenFailure> Exec(sqlite3* db, const char* sql) {
  char* error = nullptr;
  const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &error);
  if (rc == SQLITE_OK) return std::nullopt;
  OpenFailure failure{rc, error ? error : sqlite3_errstr(rc)};
  sqlite3_free(error);
  return failure;
}

std::optional<OpenFailure> QuickCheck(sqlite3* db) {
  sqlite3_stmt* statement = nullptr;
  int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &statement, nullptr);
  if (rc != SQLITE_OK) return OpenFailure{rc, sqlite3_errmsg(db)};
  rc = sqlite3_step(statement);
  std::optional<OpenFailure> failure;
  if (rc != SQLITE_ROW) {
    failure = OpenFailure{rc, sqlite3_errmsg(db)};
  } else if (const auto* text = sqlite3_column_text(statement, 0);
             !text || std::string_view(reinterpret_cast<const char*>(text)) != "ok") {
    failure = OpenFailure{SQLITE_CORRUPT, fmt::format("integrity check failed: {}", text ? (const char*)text : "")};
  }
  sqlite3_finalize(statement);
  return failure;
}

std::optional<OpenFailure> Prepare(sqlite3* db, const char* sql, sqlite3_stmt** statement) {
  const int rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, statement, nullptr);
  if (rc != SQLITE_OK) return OpenFailure{rc, sqlite3_errmsg(db)};
  return std::nullopt;
}

}  // namespace

struct SqlitePrefs::Store {
  sqlite3* db = nullptr;
  sqlite3_stmt* select = nullptr;
  sqlite3_stmt* selectAll = nullptr;
  sqlite3_stmt* upsert = nullptr;
  sqlite3_stmt* remove = nullptr;
  sqlite3_stmt* clear = nullptr;

  ~Store() {
    for (sqlite3_stmt* statement : {select, selectAll, upsert, remove, clear}) sqlite3_finalize(statement);
    sqlite3_close_v2(db);
  }

  static Value ColumnValue(sqlite3_stmt* statement, int column) {
    switch (sqlite3_column_type(statement, column)) {
      case SQLITE_INTEGER:
        return static_cast<std::int64_t>(sqlite3_column_int64(statement, column));
      case SQLITE_TEXT: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
        return std::string(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(statement, column)));
      }
      default:
        return std::monostate{};
    }
  }

  // The file's value of `key`: nullopt when it has none, or when it cannot be read (logged).
  std::optional<Value> Read(std::string_view key) const {
    StatementUse use(select);
    BindText(*use, 1, key);
    const int rc = sqlite3_step(*use);
    if (rc == SQLITE_ROW) return ColumnValue(*use, 0);
    if (rc != SQLITE_DONE) Log::Error(fmt::format("Could not read preference \"{}\": {}", key, LastError()));
    return std::nullopt;
  }

  std::optional<OpenFailure> ReadAll(Values& into) const {
    Values read;
    StatementUse use(selectAll);
    int rc;
    while ((rc = sqlite3_step(*use)) == SQLITE_ROW) {
      const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(*use, 0));
      read.insert_or_assign(std::string(key ? key : "", static_cast<size_t>(sqlite3_column_bytes(*use, 0))),
                            ColumnValue(*use, 1));
    }
    if (rc != SQLITE_DONE) return OpenFailure{rc, LastError()};
    into = std::move(read);
    return std::nullopt;
  }

  std::string LastError() const { return db ? sqlite3_errmsg(db) : "out of memory"; }

  // Opens the file, checks it whole and reads its values; any failure is returned and `out` is left empty.
  static std::optional<OpenFailure> Open(const std::string& path, std::unique_ptr<Store>& out, Values& values) {
    auto store = std::make_unique<Store>();
    const int rc = sqlite3_open_v2(path.c_str(), &store->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) return OpenFailure{rc, store->LastError()};
    sqlite3_extended_result_codes(store->db, 1);
    sqlite3_busy_timeout(store->db, 2000);
    // WAL: a commit is in the log before the write returns, and a crash rolls back cleanly; the log is
    // synced at checkpoints (and for writes made together, below).
    // The journal mode is the first access to the file, so a file that is not a database fails here.
    if (auto failure = Exec(store->db, "PRAGMA journal_mode=WAL")) return failure;
    if (auto failure = Exec(store->db, "PRAGMA synchronous=NORMAL")) return failure;
    // `value` has no declared type, so integers and strings keep their own storage class.
    if (auto failure =
            Exec(store->db,
                 "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID")) {
      return failure;
    }
    if (auto failure = QuickCheck(store->db)) return failure;
    if (auto f = Prepare(store->db, "SELECT value FROM prefs WHERE key = ?1", &store->select)) return f;
    if (auto f = Prepare(store->db, "SELECT key, value FROM prefs", &store->selectAll)) return f;
    if (auto f = Prepare(
            store->db,
            "INSERT INTO prefs(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value",
            &store->upsert)) {
      return f;
    }
    if (auto f = Prepare(store->db, "DELETE FROM prefs WHERE key = ?1", &store->remove)) return f;
    if (auto f = Prepare(store->db, "DELETE FROM prefs", &store->clear)) return f;
    if (auto failure = store->ReadAll(values)) return failure;
    out = std::move(store);
    return std::nullopt;
  }
};

namespace {

// Failures that say nothing about the file itself: moving it aside would take good values out of use.
bool IsTransient(int code) {
  const int primary = code & 0xff;
  return primary == SQLITE_BUSY || primary == SQLITE_LOCKED || primary == SQLITE_NOMEM || primary == SQLITE_INTERRUPT;
}

std::string UtcStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
  return text;
}

// Renames the file and its WAL companions out of the way; a stale WAL must never meet a fresh file.
std::optional<std::string> MoveAside(const std::string& path) {
  std::string aside = fmt::format("{}.corrupt-{}", path, UtcStamp());
  std::error_code ec;
  for (int n = 2; fs::exists(aside, ec); ++n) aside = fmt::format("{}.corrupt-{}-{}", path, UtcStamp(), n);
  if (fs::rename(path, aside, ec); ec) return std::nullopt;
  for (const char* suffix : {"-wal", "-shm", "-journal"}) {
    const std::string companion = path + suffix;
    if (fs::exists(companion, ec)) {
      fs::rename(companion, aside + suffix, ec);
      if (ec) fs::remove(companion, ec);
    }
  }
  return aside;
}

}  // namespace

SqlitePrefs::SqlitePrefs(std::string path, std::chrono::milliseconds writeDelay)
    : path_(std::move(path)), writeDelay_(std::max(writeDelay, std::chrono::milliseconds(0))) {
  auto failure = Store::Open(path_, store_, values_);
  std::error_code ec;
  if (failure && !IsTransient(failure->code) && fs::exists(path_, ec)) {
    if (auto aside = MoveAside(path_)) {
      movedAsideTo_ = *aside;
      Log::Error(fmt::format("Preferences file {} could not be read ({}); moved it to {} and started a fresh one",
                             path_, failure->message, movedAsideTo_));
      failure = Store::Open(path_, store_, values_);
    }
  }
  if (!failure) {
    persistent_ = true;
    return;
  }
  Log::Error(fmt::format("Preferences file {} could not be used ({}); preferences are kept in memory for this run",
                         path_, failure->message));
  if (auto memory = Store::Open(":memory:", store_, values_)) {
    Log::Error(fmt::format("Preferences could not be kept even in memory: {}", memory->message));
  }
}

SqlitePrefs::~SqlitePrefs() {
  std::lock_guard lock(mutex_);
  WritePending();
}

SqlitePrefs::Values::iterator SqlitePrefs::Find(std::string_view key) const {
  const auto found = values_.find(key);
  if (found == values_.end()) return found;
  Later* later = std::get_if<Later>(&found->second);
  if (!later) return found;
  if (std::optional<std::string> made = (*later)()) {
    found->second = std::move(*made);
    return found;
  }
  // Taken back: the key is what the file holds.
  if (std::optional<Value> stored = store_ ? store_->Read(key) : std::nullopt) {
    found->second = std::move(*stored);
    return found;
  }
  values_.erase(found);
  return values_.end();
}

int SqlitePrefs::GetInt(std::string_view key, int defaultValue) const {
  std::lock_guard lock(mutex_);
  const auto found = Find(key);
  if (found == values_.end()) return defaultValue;
  const auto* value = std::get_if<std::int64_t>(&found->second);
  return value && *value >= INT_MIN && *value <= INT_MAX ? static_cast<int>(*value) : defaultValue;
}

std::string SqlitePrefs::GetString(std::string_view key, std::string_view defaultValue) const {
  std::lock_guard lock(mutex_);
  const auto found = Find(key);
  if (found == values_.end()) return std::string(defaultValue);
  const auto* value = std::get_if<std::string>(&found->second);
  return value ? *value : std::string(defaultValue);
}

bool SqlitePrefs::HasKey(std::string_view key) const {
  std::lock_guard lock(mutex_);
  return Find(key) != values_.end();
}

void SqlitePrefs::SetInt(std::string_view key, int value) {
  std::lock_guard lock(mutex_);
  Set(key, static_cast<std::int64_t>(value));
}

void SqlitePrefs::SetString(std::string_view key, std::string_view value) {
  std::lock_guard lock(mutex_);
  Set(key, std::string(value));
}

void SqlitePrefs::SetStringWhenDue(std::string_view key, std::function<std::optional<std::string>()> make) {
  std::lock_guard lock(mutex_);
  Set(key, Later(std::move(make)));
}

void SqlitePrefs::DeleteKey(std::string_view key) {
  std::lock_guard lock(mutex_);
  if (const auto found = values_.find(key); found != values_.end()) values_.erase(found);
  Changed(key);
}

void SqlitePrefs::DeleteAll() {
  std::lock_guard lock(mutex_);
  if (unwritten_.empty() && !clearUnwritten_) oldestUnwritten_ = CoarseClock::now();
  values_.clear();
  unwritten_.clear();
  clearUnwritten_ = true;
  WriteIfDue();
}

void SqlitePrefs::Set(std::string_view key, Value value) {
  if (const auto found = values_.find(key); found != values_.end()) {
    found->second = std::move(value);
  } else {
    values_.emplace(std::string(key), std::move(value));
  }
  Changed(key);
}

void SqlitePrefs::Changed(std::string_view key) {
  if (unwritten_.empty() && !clearUnwritten_) oldestUnwritten_ = CoarseClock::now();
  if (!unwritten_.contains(key)) unwritten_.emplace(key);
  WriteIfDue();
}

// Everything is due at once without a delay and inside WriteTogether's transaction; otherwise once the
// oldest unwritten change has waited the delay.
void SqlitePrefs::WriteIfDue() {
  if (unwritten_.empty() && !clearUnwritten_) return;
  if (together_ > 0 || writeDelay_.count() == 0 ||
      CoarseClock::now() - oldestUnwritten_ >= writeDelay_) {
    WritePending();
  }
}

void SqlitePrefs::Flush() {
  std::lock_guard lock(mutex_);
  WritePending();
}

void SqlitePrefs::FlushDue() {
  std::lock_guard lock(mutex_);
  WriteIfDue();
}

// Writes `key`'s value in memory (its absence as a delete) as one statement; on failure SQLite has undone
// it and the value in memory goes back to the file's.
bool SqlitePrefs::WriteOne(std::string_view key) {
  const auto found = Find(key);
  sqlite3_stmt* statement = found == values_.end() ? store_->remove : store_->upsert;
  StatementUse use(statement);
  BindText(*use, 1, key);
  if (found != values_.end()) {
    if (const auto* number = std::get_if<std::int64_t>(&found->second)) {
      sqlite3_bind_int64(*use, 2, *number);
    } else if (const auto* text = std::get_if<std::string>(&found->second)) {
      BindText(*use, 2, *text);
    } else {
      return true;  // read from the file as it is, never changed here
    }
  }
  const int rc = sqlite3_step(*use);
  if (rc == SQLITE_DONE) return true;
  Log::Error(fmt::format("Could not {} preference \"{}\": {}", found == values_.end() ? "delete" : "store", key,
                         store_->LastError()));
  return false;
}

void SqlitePrefs::Reload(std::string_view key) {
  const auto read = store_->Read(key);
  if (read) {
    values_.insert_or_assign(std::string(key), *read);
  } else if (const auto found = values_.find(key); found != values_.end()) {
    values_.erase(found);
  }
}

void SqlitePrefs::Reload() {
  if (auto failure = store_->ReadAll(values_)) {
    Log::Error(fmt::format("Could not read the preferences back: {}", failure->message));
  }
}

// Lands every unwritten change: several in one transaction (inside WriteTogether's, when one is open). Should
// that fail, each is tried on its own, so one value the disk refuses keeps only itself out; what fails
// keeps the file's value.
void SqlitePrefs::WritePending() {
  if (unwritten_.empty() && !clearUnwritten_) return;
  std::set<std::string, std::less<>> keys;
  keys.swap(unwritten_);
  const bool clear = std::exchange(clearUnwritten_, false);
  if (!store_) return;
  sqlite3* db = store_->db;
  const bool inTogether = !sqlite3_get_autocommit(db);
  const auto clearAll = [&] {
    StatementUse use(store_->clear);
    if (sqlite3_step(*use) == SQLITE_DONE) return true;
    Log::Error(fmt::format("Could not delete all preferences: {}", store_->LastError()));
    return false;
  };
  const auto rollBack = [&] {
    if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  };
  if (inTogether) {
    // WriteTogether's writes stand or fall together: a failure undoes them all.
    bool written = !clear || clearAll();
    for (auto key = keys.begin(); written && key != keys.end(); ++key) written = WriteOne(*key);
    if (!written) {
      rollBack();
      Reload();
    }
    return;
  }
  if (!clear && keys.size() == 1) {
    if (!WriteOne(*keys.begin())) {
      rollBack();
      Reload(*keys.begin());
    }
    return;
  }
  bool written = !Exec(db, "BEGIN IMMEDIATE");
  if (written && clear) written = clearAll();
  for (auto key = keys.begin(); written && key != keys.end(); ++key) written = WriteOne(*key);
  if (written && !Exec(db, "COMMIT")) return;
  rollBack();
  // One by one now: the clear first, as it came first.
  if (clear && !clearAll()) {
    Reload();
    return;
  }
  for (const std::string& key : keys) {
    if (!WriteOne(key)) {
      rollBack();
      Reload(key);
    }
  }
}

void SqlitePrefs::WriteTogether(const std::function<void()>& writes) {
  {
    std::lock_guard lock(mutex_);
    if (++together_ == 1 && store_) {
      // What waited lands first, on its own: the writes made together must not take it down with them.
      WritePending();
      // Their commit is synced to the disk: what is written together (a purchase and its receipt) must
      // outlive a power cut.
      Exec(store_->db, "PRAGMA synchronous=FULL");
      if (auto failure = Exec(store_->db, "BEGIN IMMEDIATE")) {
        Log::Error(fmt::format("Could not begin writing preferences together: {}", failure->message));
      }
    }
  }
  const auto finish = [this](bool commit) {
    std::lock_guard lock(mutex_);
    if (--together_ > 0 || !store_) return;
    if (!sqlite3_get_autocommit(store_->db)) {
      if (auto failure = Exec(store_->db, commit ? "COMMIT" : "ROLLBACK")) {
        Log::Error(fmt::format("Could not write preferences together: {}", failure->message));
        if (!sqlite3_get_autocommit(store_->db)) sqlite3_exec(store_->db, "ROLLBACK", nullptr, nullptr, nullptr);
        commit = false;
      }
    }
    // Undone writes leave the memory as they found the file.
    if (!commit) Reload();
    Exec(store_->db, "PRAGMA synchronous=NORMAL");
  };
  try {
    writes();
  } catch (...) {
    finish(false);
    throw;
  }
  finish(true);
}
