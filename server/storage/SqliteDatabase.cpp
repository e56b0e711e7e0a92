/*
 * Runs the storage's SQL on one SQLite connection, to a file or, for an empty path, in memory.
 * Transact holds mutex_ from BEGIN to COMMIT, so transactions on it take turns and the statements
 * cached in statements_ serve one thread at a time. For a file, commits go to a write-ahead log,
 * and Committed wakes the checkpointer once that log is long enough. SQLite errors become
 * StorageError, which Open turns into a failed Result.
 */
#include "server/storage/SqliteDatabase.h"

#include <sqlite3.h>

#include <algorithm>

#include "server/storage/Secrets.h"
#include "server/storage/StorageError.h"

namespace {

// SQLite reads $1 as a named parameter; ?1 is the numbered one the statements mean.
std::string Numbered(std::string_view sql) {
  std::string out(sql);
  for (std::size_t i = 0; i + 1 < out.size(); ++i) {
    if (out[i] == '$' && out[i + 1] >= '0' && out[i + 1] <= '9') out[i] = '?';
  }
  return out;
}

}  // namespace

class SqliteDatabase::Transaction final : public SqlTransaction {
 public:
  explicit Transaction(SqliteDatabase& database) : database_(database) {}

  std::vector<SqlRow> Query(std::string_view sql, std::initializer_list<SqlValue> parameters) override {
    sqlite3_stmt* statement = Run(sql, parameters);
    std::vector<SqlRow> rows;
    for (int step = sqlite3_step(statement);; step = sqlite3_step(statement)) {
      if (step == SQLITE_DONE) break;
      if (step != SQLITE_ROW) database_.Fail("a statement failed");
      SqlRow& row = rows.emplace_back();
      const int count = sqlite3_column_count(statement);
      row.columns.reserve(static_cast<std::size_t>(count));
      for (int column = 0; column < count; ++column) {
        if (sqlite3_column_type(statement, column) == SQLITE_NULL) {
          row.columns.emplace_back();
          continue;
        }
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
        // Copied, because SQLite's pointer lasts only until the next step. Integers arrive here as
        // decimal text too, a count of 12 as "12", which SqlRow::Int parses back.
        row.columns.emplace_back(
            std::string(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(statement, column))));
      }
    }
    sqlite3_reset(statement);
    return rows;
  }

  std::int64_t Execute(std::string_view sql, std::initializer_list<SqlValue> parameters) override {
    sqlite3_stmt* statement = Run(sql, parameters);
    int step = sqlite3_step(statement);
    while (step == SQLITE_ROW) step = sqlite3_step(statement);
    sqlite3_reset(statement);
    if (step != SQLITE_DONE) database_.Fail("a statement failed");
    // The count of the connection's latest write, which the lock held by Transact keeps from being
    // another thread's. An UPDATE that matches no row gives 0, which SqlStorage::Save relies on.
    return sqlite3_changes64(database_.db_);
  }

 private:
  sqlite3_stmt* Run(std::string_view sql, std::initializer_list<SqlValue> parameters) {
    sqlite3_stmt* statement = database_.Prepare(sql);
    int index = 1;
    for (const SqlValue& value : parameters) {
      int bound = SQLITE_OK;
      if (const auto* number = std::get_if<std::int64_t>(&value)) {
        bound = sqlite3_bind_int64(statement, index, *number);
      } else if (const auto* text = std::get_if<std::string_view>(&value)) {
        // SQLITE_TRANSIENT has SQLite copy the text, since the caller lends it for this call only
        // and the cached statement lives on.
        bound = sqlite3_bind_text64(statement, index, text->data(), text->size(), SQLITE_TRANSIENT, SQLITE_UTF8);
      } else {
        bound = sqlite3_bind_null(statement, index);
      }
      if (bound != SQLITE_OK) database_.Fail("a parameter cannot be bound");
      ++index;
    }
    return statement;
  }

  SqliteDatabase& database_;
};

Result<std::shared_ptr<SqliteDatabase>> SqliteDatabase::Open(const std::string& path, Sync sync) {
  using Opened = Result<std::shared_ptr<SqliteDatabase>>;
  if (!path.empty()) {
    if (const std::string error = Secrets::MakeOwnerOnlyFile(path); !error.empty()) return Opened::Failure(error);
  }
  const std::string target = path.empty() ? ":memory:" : path;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(target.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                      nullptr) != SQLITE_OK) {
    std::string error = db ? sqlite3_errmsg(db) : "out of memory";
    sqlite3_close(db);
    return Opened::Failure("cannot open " + target + ": " + error);
  }
  std::shared_ptr<SqliteDatabase> database(new SqliteDatabase(db));
  sqlite3_busy_timeout(db, 5000);
  try {
    if (!path.empty()) {
      // A player's row (a state of 5 to 20 KB) fits one page whole: a stored answer then writes that page
      // alone, where 4 KB pages had it write a chain of overflow pages and the free list they came from.
      // The size holds for a new file only; one made before keeps its own.
      database->Exec("PRAGMA page_size=16384");
      // Comes after page_size, which SQLite no longer changes once a file is in WAL mode.
      database->Exec("PRAGMA journal_mode=WAL");
      const char* synchronous = sync == Sync::Full ? "FULL" : "NORMAL";
      database->Exec((std::string("PRAGMA synchronous=") + synchronous).c_str());
      // A checkpoint every 4 MB of log, as SQLite's own 1000 pages of 4 KB had it, on the checkpointer's
      // thread; without one (its connection refused), by the commit that fills the log.
      database->checkpointFrames_ = std::max(1, (4 << 20) / database->PageSize());
      // A raw pointer, because a shared_ptr held by the checkpointer would keep alive the database
      // that owns it; so the destructor drops the checkpointer first.
      SqliteDatabase* self = database.get();
      auto finish = [self] {  // through the writers' own connection, under their lock
        const std::lock_guard lock(self->mutex_);
        sqlite3_wal_checkpoint_v2(self->db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
      };
      if (auto checkpointer =
              LogCheckpointer::Open(path, synchronous, 2 * database->checkpointFrames_, std::move(finish))) {
        database->checkpointer_ = std::move(checkpointer).Value();
        // Set after checkpointer_, which Committed uses without a check. The hook takes the place
        // of SQLite's automatic checkpoint, so just one of the two branches applies.
        sqlite3_wal_hook(db, &SqliteDatabase::Committed, database.get());
      } else {
        sqlite3_wal_autocheckpoint(db, database->checkpointFrames_);
      }
    }
  } catch (const StorageError& error) {
    return Opened::Failure(std::string("cannot set up ") + target + ": " + error.what());
  }
  return database;
}

SqliteDatabase::~SqliteDatabase() {
  checkpointer_.reset();  // the writers' connection closes last and folds the whole log back
  // Before the close, which sqlite3_close refuses while statements are left.
  for (auto& [sql, statement] : statements_) sqlite3_finalize(statement);
  sqlite3_close(db_);
}

void SqliteDatabase::Fail(const std::string& what) const {
  throw StorageError("SQLite: " + what + ": " + sqlite3_errmsg(db_));
}

// SQLite calls this inside the COMMIT, while Transact still holds mutex_, so it only wakes the
// checkpointer instead of doing the work on the committing thread.
int SqliteDatabase::Committed(void* self, sqlite3*, const char*, int frames) {
  auto& database = *static_cast<SqliteDatabase*>(self);
  if (frames >= database.checkpointFrames_) database.checkpointer_->Wake();
  return SQLITE_OK;
}

int SqliteDatabase::PageSize() {
  sqlite3_stmt* statement = Prepare("PRAGMA page_size");
  const int size = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int(statement, 0) : 0;
  sqlite3_reset(statement);
  if (size <= 0) Fail("the page size cannot be read");
  return size;
}

void SqliteDatabase::Exec(const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) == SQLITE_OK) return;
  const std::string message = error ? error : sqlite3_errmsg(db_);
  sqlite3_free(error);
  throw StorageError(std::string("SQLite: ") + message);
}

// The cache key is the text before Numbered changes it. A statement found again is reset and its
// old parameters cleared, also when its last run ended in an exception; statements_ owns it until
// the destructor.
sqlite3_stmt* SqliteDatabase::Prepare(std::string_view sql) {
  if (const auto found = statements_.find(sql); found != statements_.end()) {
    sqlite3_reset(found->second);
    sqlite3_clear_bindings(found->second);
    return found->second;
  }
  const std::string numbered = Numbered(sql);
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v3(db_, numbered.c_str(), static_cast<int>(numbered.size()), SQLITE_PREPARE_PERSISTENT,
                         &statement, nullptr) != SQLITE_OK) {
    Fail("cannot prepare \"" + numbered.substr(0, 60) + "\"");
  }
  statements_.emplace(std::string(sql), statement);
  return statement;
}

void SqliteDatabase::Step(std::string_view sql) {
  sqlite3_stmt* statement = Prepare(sql);
  const int step = sqlite3_step(statement);
  sqlite3_reset(statement);
  if (step != SQLITE_DONE) throw StorageError(std::string("SQLite: ") + sqlite3_errmsg(db_));
}

// The work must not start another transaction on the same database: the lock is held and SQLite
// does not nest BEGIN.
void SqliteDatabase::Transact(const std::function<void(SqlTransaction&)>& work) {
  const std::lock_guard lock(mutex_);
  // Prepared once like every statement: the server begins and commits one on every answer it stores.
  Step("BEGIN IMMEDIATE");
  // BEGIN stays outside: if it fails, for instance after the 5-second busy timeout, there is
  // nothing to roll back.
  try {
    Transaction transaction(*this);
    work(transaction);
    Step("COMMIT");
  } catch (...) {
    // Also reached when the COMMIT fails. The result of the ROLLBACK is ignored, so that the first
    // error is the one that travels on.
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}
