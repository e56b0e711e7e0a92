// A SqlDatabase in one SQLite file (WAL, one connection shared by the server's threads under a lock) or
// in memory. Statements are prepared once and kept. Other processes may open the same file: a write
// transaction waits up to five seconds for theirs. The log is folded back into the file by a
// LogCheckpointer, off the commits' way.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "server/storage/LogCheckpointer.h"
#include "server/storage/SqlDatabase.h"
#include "story/records/Result.h"

struct sqlite3;
struct sqlite3_stmt;

class SqliteDatabase final : public SqlDatabase {
 public:
  enum class Sync {
    Normal,  // a commit survives the process being killed; a power cut may lose the last few
    Full,    // a commit survives a power cut too
  };
  // An empty path keeps the database in memory. A file is made readable by its owner only.
  static Result<std::shared_ptr<SqliteDatabase>> Open(const std::string& path, Sync sync);
  ~SqliteDatabase() override;
  SqliteDatabase(const SqliteDatabase&) = delete;
  SqliteDatabase& operator=(const SqliteDatabase&) = delete;

  Kind kind() const override { return Kind::Sqlite; }
  void Transact(const std::function<void(SqlTransaction&)>& work) override;

 private:
  class Transaction;
  explicit SqliteDatabase(sqlite3* db) : db_(db) {}
  // The prepared statement of `sql`, reset and without bindings. Under mutex_.
  sqlite3_stmt* Prepare(std::string_view sql);
  void Exec(const char* sql);
  int PageSize();
  // Runs a prepared statement that gives no rows; a failure throws StorageError. Under mutex_.
  void Step(std::string_view sql);
  [[noreturn]] void Fail(const std::string& what) const;
  // SQLite's call after each commit, with the frames in the log.
  static int Committed(void* self, sqlite3* db, const char* name, int frames);

  std::mutex mutex_;
  sqlite3* db_ = nullptr;
  std::map<std::string, sqlite3_stmt*, std::less<>> statements_;
  int checkpointFrames_ = 0;  // a log this long is folded back
  std::unique_ptr<LogCheckpointer> checkpointer_;
};
