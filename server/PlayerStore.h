// The players of the API server in SQLite (WAL, one transaction per write): a fresh number per
// created player and the last state the API server gave him. Safe to use from the server's threads.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "story/records/Result.h"

struct sqlite3;

class PlayerStore {
 public:
  // An empty path keeps the players in memory.
  static Result<std::unique_ptr<PlayerStore>> Open(const std::string& path);
  ~PlayerStore();
  PlayerStore(const PlayerStore&) = delete;
  PlayerStore& operator=(const PlayerStore&) = delete;

  // Reserves a fresh id, asks makeState for the state's JSON under it, and stores it, in one
  // transaction. Returns the id, or nothing when the write failed.
  std::optional<std::int64_t> Create(const std::function<std::string(std::int64_t id)>& makeState);
  bool Save(std::int64_t id, const std::string& stateJson);
  std::optional<std::string> Load(std::int64_t id);
  bool Exists(std::int64_t id);

 private:
  explicit PlayerStore(sqlite3* db) : db_(db) {}
  bool Exec(const char* sql);

  std::mutex mutex_;
  sqlite3* db_ = nullptr;
};
