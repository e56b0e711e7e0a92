// The storage's tables and how a database is brought up to them. Each part (the players, the cloud
// stand-ins) has its version in the table schema_versions and a list of steps; opening a store runs the
// steps it lacks, in one transaction, so that a server never sees half a schema. Several servers starting
// on one PostgreSQL take turns. A database newer than this server is refused, not written.
#pragma once

#include "server/storage/SqlDatabase.h"

namespace Schema {

enum class Part { Players, Cloud };

// The version a part's tables reach with this server.
int NewestVersion(Part part);
// Brings the part's tables in `database` to the newest version. Throws StorageError.
void Migrate(SqlDatabase& database, Part part);
// The version of the part that a migrated database holds (0 when the part has none yet).
int StoredVersion(SqlDatabase& database, Part part);

}  // namespace Schema
