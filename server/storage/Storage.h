// The one store of a game server: its players, what the cloud stand-ins keep and the analytics events. Two databases hold it:
// SQLite files of one process (the default, and the in-process server's) and PostgreSQL, which several
// servers share. Both keep the same guarantees: every write in one transaction and in the database
// before the call returns, a player's row written only with his key, a code spent once.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "server/storage/AnalyticsStore.h"
#include "server/storage/CloudStore.h"
#include "server/storage/PlayerStore.h"
#include "story/records/Result.h"

struct StorageOptions {
  // "postgresql://..." (or "postgres://") keeps everything in that PostgreSQL database; empty, in SQLite.
  std::string databaseUrl;
  // SQLite: the folder of players.sqlite and cloud.sqlite; empty keeps everything in memory.
  std::string dataDir;
  // PostgreSQL: the most connections the server holds open at once.
  int poolSize = 8;
  // PostgreSQL: how long opening waits for the database to answer (it may be starting with the server).
  std::chrono::seconds connectWait{10};

  std::chrono::seconds authCodeLifetime{300};
  std::chrono::seconds idTokenLifetime{3600};
  std::chrono::seconds refreshTokenLifetime{std::chrono::hours(24 * 30)};
  // Seconds since 1970 by which codes and tokens expire; the system clock when empty.
  std::function<std::int64_t()> clock;
};

class Storage : public PlayerStore, public CloudStore, public AnalyticsStore {
 public:
  // Opens the database the options name and creates or migrates its tables. The error says why not.
  static Result<std::unique_ptr<Storage>> Open(const StorageOptions& options);

  // Where the data is kept, for the log: a folder, "memory", or the database's address without its password.
  virtual std::string Describe() const = 0;
};
