// A SqlDatabase on a PostgreSQL server that several game servers share, through libpqxx: a pool of
// connections (at most `poolSize`, opened as needed), statements prepared once per connection, and a
// database that goes away and comes back. While it is away every transaction fails at once with
// StorageError (the server answers 503); a connection it broke is dropped and a fresh one opened when
// the database answers again. A transaction that lost its connection before its commit runs once more.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/storage/SqlDatabase.h"
#include "story/records/Result.h"

class PostgresDatabase final : public SqlDatabase {
 public:
  struct Options {
    std::string url;  // postgresql://...
    int poolSize = 8;
    std::chrono::seconds connectWait{10};         // how long Open waits for the database to answer
    std::chrono::milliseconds acquireWait{3000};  // how long a transaction waits for a free connection
  };

  // Waits up to connectWait for a first connection; the error says why there is none.
  static Result<std::shared_ptr<PostgresDatabase>> Open(const Options& options);
  ~PostgresDatabase() override;
  PostgresDatabase(const PostgresDatabase&) = delete;
  PostgresDatabase& operator=(const PostgresDatabase&) = delete;

  Kind kind() const override { return Kind::Postgres; }
  void Transact(const std::function<void(SqlTransaction&)>& work) override;

 private:
  struct Connection;
  class Transaction;
  explicit PostgresDatabase(Options options);

  std::unique_ptr<Connection> Connect();
  std::unique_ptr<Connection> Acquire();
  // Back to the pool, or closed when it broke (and with it every idle one: they broke together).
  void Release(std::unique_ptr<Connection> connection, bool broken);
  // One line when the database goes away and one when it is back, not one per request.
  void NoteUnreachable(const std::string& why);
  void NoteReachable();

  Options options_;
  std::string connectionString_;
  std::mutex mutex_;
  std::condition_variable returned_;
  std::vector<std::unique_ptr<Connection>> idle_;
  int open_ = 0;
  // After a failed connection attempt, transactions fail at once until then instead of each waiting.
  std::chrono::steady_clock::time_point nextAttempt_{};
  std::atomic<bool> reachable_{true};
};
