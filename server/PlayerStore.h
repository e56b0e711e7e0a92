// The players of the API server in SQLite (WAL, one transaction per write). A row holds the player's
// latest state, a version that every write raises, and the hash of the key the player's client was
// given when the row was made: only a write that presents that key changes the row. Writes go
// through at once, so the row is the last state the server answered with, and a read-modify-write
// (a purchase) lands only on the version it read. Safe to use from the server's threads.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "story/records/Result.h"

struct sqlite3;

class PlayerStore {
 public:
  // An empty path keeps the players in memory. A file is made readable by its owner only.
  static Result<std::unique_ptr<PlayerStore>> Open(const std::string& path);
  ~PlayerStore();
  PlayerStore(const PlayerStore&) = delete;
  PlayerStore& operator=(const PlayerStore&) = delete;

  struct Created {
    std::int64_t id = 0;
    std::string key;  // the player's key: given to his client once, kept here only as a hash
  };
  // Reserves a fresh id and key, asks makeState for the state's JSON under the id, and stores both,
  // in one transaction. Nothing when the write failed.
  std::optional<Created> Create(const std::function<std::string(std::int64_t id)>& makeState);

  struct Stored {
    std::string state;
    std::int64_t version = 0;
  };
  std::optional<Stored> Load(std::int64_t id);
  bool Exists(std::int64_t id);

  enum class Write {
    Written,
    NoPlayer,  // no such row
    WrongKey,  // the key is not the player's (or none was given)
    Moved,     // the row is no longer at the expected version
    Failed,    // the store could not be written
  };
  // Replaces the player's state when `key` is his, raising the version; with `expectedVersion`, only
  // while the row is still at it. One transaction.
  Write Save(std::int64_t id, std::string_view key, const std::string& stateJson,
             std::optional<std::int64_t> expectedVersion = std::nullopt);

 private:
  explicit PlayerStore(sqlite3* db) : db_(db) {}
  bool Exec(const char* sql);
  bool Migrate();

  std::mutex mutex_;
  sqlite3* db_ = nullptr;
};
