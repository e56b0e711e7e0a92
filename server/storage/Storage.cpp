#include "server/storage/Storage.h"

#include <filesystem>
#include <future>

#include "server/storage/DatabaseUrl.h"
#include "server/storage/PostgresDatabase.h"
#include "server/storage/Schema.h"
#include "server/storage/Secrets.h"
#include "server/storage/SqlStorage.h"
#include "server/storage/SqliteDatabase.h"
#include "server/storage/StorageError.h"

namespace {

// A file opened with its tables brought up to date (a table it cannot migrate throws StorageError).
Result<std::shared_ptr<SqliteDatabase>> OpenFile(const std::string& path, SqliteDatabase::Sync sync,
                                                 Schema::Part part) {
  auto database = SqliteDatabase::Open(path, sync);
  if (database) Schema::Migrate(**database, part);
  return database;
}

}  // namespace

Result<std::unique_ptr<Storage>> Storage::Open(const StorageOptions& options) {
  using Opened = Result<std::unique_ptr<Storage>>;
  // The secrets are made ready beside the opening, which mostly waits for the disk or the network.
  const auto preparing = std::async(std::launch::async | std::launch::deferred, Secrets::Prepare);
  try {
    if (DatabaseUrl::IsPostgres(options.databaseUrl)) {
      auto database = PostgresDatabase::Open({options.databaseUrl, std::max(1, options.poolSize), options.connectWait});
      if (!database) return Opened::Failure(database.Error());
      return std::unique_ptr<Storage>(std::make_unique<SqlStorage>(
          *database, *database, options, "PostgreSQL at " + DatabaseUrl::Redacted(options.databaseUrl)));
    }
    if (!options.databaseUrl.empty()) {
      return Opened::Failure(
          "the database address must start with postgresql:// (leave it out to keep the data in "
          "SQLite files)");
    }
    // Players and the cloud stand-ins in two files, as servers before kept them: a folder of an earlier
    // version opens with its players and sign-ins. The sign-ins are the more precious (a device's user
    // is its way back to its cloud save), so their commits reach the disk before they count.
    const auto file = [&](const char* name) {
      return options.dataDir.empty() ? std::string() : (std::filesystem::path(options.dataDir) / name).string();
    };
    // The two files are opened side by side: on a fresh folder each mostly waits for the disk to take its
    // first commits.
    auto cloudOpening = std::async(std::launch::async | std::launch::deferred, OpenFile, file("cloud.sqlite"),
                                   SqliteDatabase::Sync::Full, Schema::Part::Cloud);
    auto players = OpenFile(file("players.sqlite"), SqliteDatabase::Sync::Normal, Schema::Part::Players);
    auto cloud = cloudOpening.get();
    if (!players) return Opened::Failure("cannot open the player store: " + players.Error());
    if (!cloud) return Opened::Failure("cannot open the cloud store: " + cloud.Error());
    return std::unique_ptr<Storage>(std::make_unique<SqlStorage>(
        *players, *cloud, options, options.dataDir.empty() ? "memory" : "SQLite files in " + options.dataDir));
  } catch (const StorageError& error) {
    return Opened::Failure(error.what());
  }
}
