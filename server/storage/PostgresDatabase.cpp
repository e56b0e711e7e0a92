#include "server/storage/PostgresDatabase.h"

#include <poll.h>

#include <pqxx/pqxx>

#include <map>
#include <thread>

#include "platform/log/Log.h"
#include "server/storage/DatabaseUrl.h"
#include "server/storage/StorageError.h"

namespace {

using Clock = std::chrono::steady_clock;

// After a failed attempt to connect, how long transactions fail at once before the next attempt.
constexpr std::chrono::milliseconds kReconnectPause{250};

// The states of a lost connection: the server shutting down, starting, or gone.
bool ConnectionLost(const std::string& state) {
  return state.starts_with("08") || state == "57P01" || state == "57P02" || state == "57P03";
}

// Another transaction got in the way; running again resolves it.
bool Conflict(const std::string& state) { return state == "40001" || state == "40P01"; }

// Statements PostgreSQL can prepare; the schema's (CREATE, ALTER) run as they are.
bool Preparable(std::string_view sql) {
  for (const char* verb : {"SELECT", "INSERT", "UPDATE", "DELETE"}) {
    if (sql.starts_with(verb)) return true;
  }
  return false;
}

// A connection the database ended while it sat in the pool has the database's farewell (or the end of
// the stream) waiting on its socket; an idle one in order has nothing to read. Found here, it is never
// used: beginning a transaction on it would fail anyway, and libpqxx 6.4 leaks the failed BEGIN's result.
bool EndedWhileIdle(const pqxx::connection& connection) {
  const int socket = connection.sock();
  if (socket < 0) return true;
  pollfd waiting{socket, POLLIN, 0};
  return ::poll(&waiting, 1, 0) != 0;
}

std::string OneLine(std::string text) {
  for (char& c : text) {
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace

struct PostgresDatabase::Connection {
  std::unique_ptr<pqxx::connection> connection;
  std::map<std::string, std::string, std::less<>> prepared;  // statement text -> its name here

  const std::string& Prepared(std::string_view sql) {
    if (const auto found = prepared.find(sql); found != prepared.end()) return found->second;
    std::string name = "s" + std::to_string(prepared.size());
    connection->prepare(name, std::string(sql));
    return prepared.emplace(std::string(sql), std::move(name)).first->second;
  }
};

class PostgresDatabase::Transaction final : public SqlTransaction {
 public:
  Transaction(pqxx::work& work, Connection& connection) : work_(work), connection_(connection) {}

  std::vector<SqlRow> Query(std::string_view sql, std::initializer_list<SqlValue> parameters) override {
    const pqxx::result result = Run(sql, parameters);
    std::vector<SqlRow> rows;
    rows.reserve(result.size());
    for (const auto& found : result) {
      SqlRow& row = rows.emplace_back();
      row.columns.reserve(found.size());
      for (const auto& field : found) {
        if (field.is_null()) {
          row.columns.emplace_back();
        } else {
          row.columns.emplace_back(std::string(field.c_str(), field.size()));
        }
      }
    }
    return rows;
  }

  std::int64_t Execute(std::string_view sql, std::initializer_list<SqlValue> parameters) override {
    return static_cast<std::int64_t>(Run(sql, parameters).affected_rows());
  }

 private:
  pqxx::result Run(std::string_view sql, std::initializer_list<SqlValue> parameters) {
    if (!Preparable(sql)) {
      if (parameters.size() != 0) throw StorageError("a schema statement takes no parameters");
      return work_.exec(std::string(sql));
    }
    // libpq takes parameters as NUL-terminated texts (or null pointers for NULL).
    std::vector<std::string> texts;
    texts.reserve(parameters.size());
    std::vector<const char*> values;
    values.reserve(parameters.size());
    for (const SqlValue& value : parameters) {
      if (const auto* number = std::get_if<std::int64_t>(&value)) {
        values.push_back(texts.emplace_back(std::to_string(*number)).c_str());
      } else if (const auto* text = std::get_if<std::string_view>(&value)) {
        if (text->find('\0') != std::string_view::npos) throw StorageError("a text for the database holds a NUL byte");
        values.push_back(texts.emplace_back(*text).c_str());
      } else {
        values.push_back(nullptr);
      }
    }
    return work_.exec_prepared(connection_.Prepared(sql), pqxx::prepare::make_dynamic_params(values));
  }

  pqxx::work& work_;
  Connection& connection_;
};

PostgresDatabase::PostgresDatabase(Options options)
    : options_(std::move(options)), connectionString_(DatabaseUrl::ForConnecting(options_.url)) {
  DatabaseUrl::RegisterSecrets(options_.url);
}

PostgresDatabase::~PostgresDatabase() = default;

Result<std::shared_ptr<PostgresDatabase>> PostgresDatabase::Open(const Options& options) {
  using Opened = Result<std::shared_ptr<PostgresDatabase>>;
  std::shared_ptr<PostgresDatabase> database(new PostgresDatabase(options));
  const auto deadline = Clock::now() + options.connectWait;
  std::string why;
  for (;;) {
    try {
      auto connection = database->Connect();
      database->open_ = 1;
      database->idle_.push_back(std::move(connection));
      return database;
    } catch (const std::exception& error) {
      why = OneLine(error.what());
    }
    if (Clock::now() >= deadline) break;
    std::this_thread::sleep_for(kReconnectPause);
  }
  return Opened::Failure(Log::Redact("cannot reach PostgreSQL at " + DatabaseUrl::Redacted(options.url) + " within " +
                                     std::to_string(options.connectWait.count()) + " s: " + why));
}

std::unique_ptr<PostgresDatabase::Connection> PostgresDatabase::Connect() {
  auto connection = std::make_unique<Connection>();
  connection->connection = std::make_unique<pqxx::connection>(connectionString_);
  // A statement held up (a lock, a stalled disk) ends as a 503 the client retries, not a hung request.
  pqxx::nontransaction setup(*connection->connection);
  setup.exec("SET statement_timeout = '10s'");
  setup.commit();
  return connection;
}

std::unique_ptr<PostgresDatabase::Connection> PostgresDatabase::Acquire() {
  std::unique_lock lock(mutex_);
  const auto deadline = Clock::now() + options_.acquireWait;
  for (;;) {
    while (!idle_.empty()) {
      auto connection = std::move(idle_.back());
      idle_.pop_back();
      if (!EndedWhileIdle(*connection->connection)) return connection;
      --open_;
      lock.unlock();
      connection.reset();  // closed outside the lock
      lock.lock();
    }
    if (open_ < options_.poolSize) {
      if (Clock::now() < nextAttempt_) throw StorageError("PostgreSQL is unreachable");
      ++open_;
      lock.unlock();
      try {
        return Connect();
      } catch (const std::exception& error) {
        const std::string why = OneLine(error.what());
        lock.lock();
        --open_;
        nextAttempt_ = Clock::now() + kReconnectPause;
        lock.unlock();
        returned_.notify_one();
        NoteUnreachable(why);
        throw StorageError("PostgreSQL is unreachable: " + why);
      }
    }
    if (returned_.wait_until(lock, deadline) == std::cv_status::timeout && idle_.empty() &&
        open_ >= options_.poolSize) {
      throw StorageError("all " + std::to_string(options_.poolSize) + " connections to PostgreSQL are busy");
    }
  }
}

void PostgresDatabase::Release(std::unique_ptr<Connection> connection, bool broken) {
  std::vector<std::unique_ptr<Connection>> closing;
  {
    const std::lock_guard lock(mutex_);
    if (broken || !connection->connection->is_open()) {
      closing.push_back(std::move(connection));
      for (auto& idle : idle_) closing.push_back(std::move(idle));
      idle_.clear();
      open_ -= static_cast<int>(closing.size());
    } else {
      idle_.push_back(std::move(connection));
    }
  }
  returned_.notify_all();
  // `closing` is closed here, outside the lock.
}

void PostgresDatabase::NoteUnreachable(const std::string& why) {
  if (reachable_.exchange(false)) {
    Log::Warning("PostgreSQL unreachable (" + OneLine(why) + "): answering 503 until it is back");
  }
}

void PostgresDatabase::NoteReachable() {
  if (!reachable_.exchange(true)) Log::Info("PostgreSQL reachable again");
}

void PostgresDatabase::Transact(const std::function<void(SqlTransaction&)>& work) {
  for (int attempt = 0;; ++attempt) {
    std::unique_ptr<Connection> connection = Acquire();
    bool again = false;
    std::string why;
    try {
      pqxx::work transaction(*connection->connection);
      Transaction adapter(transaction, *connection);
      work(adapter);
      transaction.commit();
    } catch (const pqxx::in_doubt_error& error) {
      Release(std::move(connection), true);
      NoteUnreachable(error.what());
      throw StorageError("the connection to PostgreSQL broke during a commit: " + OneLine(error.what()));
    } catch (const pqxx::broken_connection& error) {
      Release(std::move(connection), true);
      NoteUnreachable(error.what());
      again = true;
      why = error.what();
    } catch (const pqxx::sql_error& error) {
      const bool lost = ConnectionLost(error.sqlstate());
      Release(std::move(connection), lost);
      if (lost) NoteUnreachable(error.what());
      if (!lost && !Conflict(error.sqlstate())) throw StorageError("PostgreSQL: " + OneLine(error.what()));
      again = true;
      why = error.what();
    } catch (const pqxx::failure& error) {
      Release(std::move(connection), false);
      throw StorageError("PostgreSQL: " + OneLine(error.what()));
    } catch (...) {
      // The work's own failure: the transaction was rolled back as it closed.
      Release(std::move(connection), false);
      throw;
    }
    if (!again) {
      Release(std::move(connection), false);
      NoteReachable();
      return;
    }
    // Nothing was committed: the same work once more, on a fresh connection.
    if (attempt >= 1) throw StorageError("PostgreSQL is unreachable: " + OneLine(why));
  }
}
