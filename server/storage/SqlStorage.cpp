/*
 * Turns the storage calls into SQL transactions: players and analytics events go to players_,
 * while devices, codes, tokens and nodes go to cloud_. A sign-in starts with SignInDevice, which
 * hands out a code; ExchangeAuthCode spends it for an ID token and a refresh token, and Refresh
 * later uses the refresh token to get another ID token. UserOfToken resolves an ID token to its
 * user. The caller gets keys, codes and tokens in plain, while the tables hold their SHA-256
 * hashes.
 */
#include "server/storage/SqlStorage.h"

#include <chrono>
#include <utility>

#include "server/storage/Schema.h"
#include "server/storage/Secrets.h"
#include "server/storage/StorageError.h"

namespace {

constexpr std::size_t kPlayerKeyBytes = 32;

// A row that the statement before it in the same transaction guarantees (an INSERT's RETURNING, a row
// just made or found); a database that gives none anyway is at fault.
SqlRow Required(std::optional<SqlRow> row, const char* what) {
  if (!row) throw StorageError(std::string("the database gave no row for ") + what);
  return std::move(*row);
}

}  // namespace

SqlStorage::SqlStorage(std::shared_ptr<SqlDatabase> players, std::shared_ptr<SqlDatabase> cloud,
                       const StorageOptions& options, std::string description)
    : players_(std::move(players)), cloud_(std::move(cloud)), options_(options), description_(std::move(description)) {
  // Both run before the object exists, so no call meets old tables; a failure throws out of the
  // constructor. With one database passed twice, the second call adds the other part to it.
  Schema::Migrate(*players_, Schema::Part::Players);
  Schema::Migrate(*cloud_, Schema::Part::Cloud);
}

// Whole seconds since the Unix epoch, or whatever options_.clock returns when one is set. Expiry
// times are written and checked against this same clock.
std::int64_t SqlStorage::Now() const {
  if (options_.clock) return options_.clock();
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// makeState needs the id, which only the INSERT can give, so the row is made with an empty state
// and filled by the UPDATE. In one transaction, no other connection sees the empty state, and a
// throwing makeState leaves no player behind. The transaction may run again, so makeState may be
// called more than once.
PlayerStore::Created SqlStorage::Create(const std::function<std::string(std::int64_t id)>& makeState) {
  return players_->InTransaction([&](SqlTransaction& transaction) {
    Created created;
    created.key = Secrets::RandomHex(kPlayerKeyBytes);
    const std::string keyHash = Secrets::Sha256Hex(created.key);
    created.id = Required(transaction.QueryRow("INSERT INTO players (state, key_hash, version, updated_at) "
                                               "VALUES ('', $1, 1, $2) RETURNING id",
                                               {keyHash, Now()}),
                          "a new player")
                     .Int(0);
    const std::string state = makeState(created.id);
    transaction.Execute("UPDATE players SET state = $1 WHERE id = $2", {state, created.id});
    return created;
  });
}

std::optional<PlayerStore::Stored> SqlStorage::Load(std::int64_t id) {
  return players_->InTransaction([&](SqlTransaction& transaction) -> std::optional<Stored> {
    const auto row = transaction.QueryRow("SELECT state, version FROM players WHERE id = $1", {id});
    if (!row) return std::nullopt;
    return Stored{row->Text(0), row->Int(1)};
  });
}

PlayerStore::Write SqlStorage::Save(std::int64_t id, std::string_view key, std::string_view stateJson,
                                    std::optional<std::int64_t> expectedVersion) {
  // The key is hashed before it is compared: two hashes of equal length, compared in constant time.
  const std::string keyHash = Secrets::Sha256Hex(key);
  return players_->InTransaction([&](SqlTransaction& transaction) {
    const auto row = transaction.QueryRow("SELECT key_hash, version FROM players WHERE id = $1", {id});
    if (!row) return Write::NoPlayer;
    // The key is judged before the version, so a caller without the right key never learns that
    // the row moved. A row whose key_hash is NULL accepts no key at all.
    if (key.empty() || row->IsNull(0) || !Secrets::Same(row->Text(0), keyHash)) return Write::WrongKey;
    if (expectedVersion && *expectedVersion != row->Int(1)) return Write::Moved;
    // The version is raised by the statement itself, so that two writes racing from two servers both
    // count; with an expected version, the one that comes second finds the row moved.
    const std::int64_t changed =
        expectedVersion
            ? transaction.Execute(
                  "UPDATE players SET state = $1, version = version + 1, updated_at = $2 WHERE id = $3 AND version = "
                  "$4",
                  {stateJson, Now(), id, *expectedVersion})
            : transaction.Execute("UPDATE players SET state = $1, version = version + 1, updated_at = $2 WHERE id = $3",
                                  {stateJson, Now(), id});
    // With an expected version, zero rows changed means that another server wrote between the
    // SELECT and the UPDATE: of two writers that both expect 7, the first makes it 8 and the
    // second matches nothing.
    return changed == 1 ? Write::Written : Write::Moved;
  });
}

CloudStore::DeviceSignIn SqlStorage::SignInDevice(const std::string& deviceId) {
  return cloud_->InTransaction([&](SqlTransaction& transaction) {
    // Two servers signing the same new device in at once: the first insert wins, both read its player.
    transaction.Execute("INSERT INTO devices (device, player) VALUES ($1, $2) ON CONFLICT (device) DO NOTHING",
                        {deviceId, "g" + Secrets::RandomHex(10)});
    // Read back rather than taken from the INSERT, which does nothing for a known device, whose
    // player stays the same.
    const SqlRow player =
        Required(transaction.QueryRow("SELECT player FROM devices WHERE device = $1", {deviceId}), "a device");
    const std::string code = "4/" + Secrets::RandomHex(24);
    // Clears the expired codes of all players, not just this one. The bound matches
    // ExchangeAuthCode: a code with expires 1600 is still good at 1600 and refused from 1601.
    transaction.Execute("DELETE FROM auth_codes WHERE expires < $1", {Now()});
    transaction.Execute("INSERT INTO auth_codes (hash, player, expires) VALUES ($1, $2, $3)",
                        {Secrets::Sha256Hex(code), player.Text(0), Now() + options_.authCodeLifetime.count()});
    return DeviceSignIn{player.Text(0), code};
  });
}

// Runs inside the caller's transaction on cloud_, so the new tokens and the caller's own changes,
// such as a spent code, commit together or not at all.
CloudStore::UserSession SqlStorage::StartSession(SqlTransaction& transaction, const std::string& user,
                                                 std::string refreshToken) {
  const std::int64_t now = Now();
  UserSession session{user, Secrets::RandomHex(32), options_.idTokenLifetime.count(), std::move(refreshToken)};
  transaction.Execute("DELETE FROM id_tokens WHERE expires < $1", {now});
  transaction.Execute("INSERT INTO id_tokens (hash, \"user\", expires) VALUES ($1, $2, $3)",
                      {Secrets::Sha256Hex(session.idToken), user, now + options_.idTokenLifetime.count()});
  // Empty when called by ExchangeAuthCode. Refresh passes its token, which is handed back
  // unchanged and keeps its stored expiry, so refreshing does not extend it.
  if (session.refreshToken.empty()) {
    session.refreshToken = Secrets::RandomHex(32);
    transaction.Execute("DELETE FROM refresh_tokens WHERE expires < $1", {now});
    transaction.Execute("INSERT INTO refresh_tokens (hash, \"user\", expires) VALUES ($1, $2, $3)",
                        {Secrets::Sha256Hex(session.refreshToken), user, now + options_.refreshTokenLifetime.count()});
  }
  return session;
}

std::optional<CloudStore::UserSession> SqlStorage::ExchangeAuthCode(const std::string& serverAuthCode) {
  const std::string hash = Secrets::Sha256Hex(serverAuthCode);
  return cloud_->InTransaction([&](SqlTransaction& transaction) -> std::optional<UserSession> {
    // Spent by the one exchange whose DELETE finds it, even with two servers racing.
    const auto code = transaction.QueryRow("DELETE FROM auth_codes WHERE hash = $1 RETURNING player, expires", {hash});
    // An expired code is refused too, and since returning commits, its row stays deleted.
    if (!code || code->Int(1) < Now()) return std::nullopt;
    const std::string player = code->Text(0);
    // The random user id counts for a player's first exchange only; later ones keep the stored id,
    // which the SELECT below reads.
    transaction.Execute("INSERT INTO users (player, \"user\") VALUES ($1, $2) ON CONFLICT (player) DO NOTHING",
                        {player, Secrets::RandomHex(14)});
    const SqlRow user =
        Required(transaction.QueryRow("SELECT \"user\" FROM users WHERE player = $1", {player}), "a cloud user");
    return StartSession(transaction, user.Text(0), {});
  });
}

std::optional<CloudStore::UserSession> SqlStorage::Refresh(const std::string& refreshToken) {
  const std::string hash = Secrets::Sha256Hex(refreshToken);
  return cloud_->InTransaction([&](SqlTransaction& transaction) -> std::optional<UserSession> {
    const auto row = transaction.QueryRow("SELECT \"user\", expires FROM refresh_tokens WHERE hash = $1", {hash});
    if (!row || row->Int(1) < Now()) return std::nullopt;
    return StartSession(transaction, row->Text(0), refreshToken);
  });
}

void SqlStorage::RevokeSessions(const std::string& userId) {
  // Both kinds of token go in one commit, so a failure halfway leaves neither deleted alone. A
  // user without tokens is no error.
  cloud_->Transact([&](SqlTransaction& transaction) {
    transaction.Execute("DELETE FROM refresh_tokens WHERE \"user\" = $1", {userId});
    transaction.Execute("DELETE FROM id_tokens WHERE \"user\" = $1", {userId});
  });
}

std::optional<std::string> SqlStorage::UserOfToken(const std::string& idToken) {
  const std::string hash = Secrets::Sha256Hex(idToken);
  return cloud_->InTransaction([&](SqlTransaction& transaction) -> std::optional<std::string> {
    const auto row = transaction.QueryRow("SELECT \"user\", expires FROM id_tokens WHERE hash = $1", {hash});
    if (!row || row->Int(1) < Now()) return std::nullopt;
    return row->Text(0);
  });
}

std::optional<std::string> SqlStorage::ReadNode(const std::string& path) {
  return cloud_->InTransaction([&](SqlTransaction& transaction) -> std::optional<std::string> {
    const auto row = transaction.QueryRow("SELECT value FROM nodes WHERE path = $1", {path});
    if (!row) return std::nullopt;
    return row->Text(0);
  });
}

void SqlStorage::WriteNode(const std::string& path, const std::string& json) {
  cloud_->Transact([&](SqlTransaction& transaction) {
    // The JSON text null removes the node, so that ReadNode then finds nothing; any other text is
    // stored as given, without being parsed.
    if (json == "null") {
      transaction.Execute("DELETE FROM nodes WHERE path = $1", {path});
    } else {
      transaction.Execute(
          "INSERT INTO nodes (path, value) VALUES ($1, $2) ON CONFLICT (path) DO UPDATE SET value = excluded.value",
          {path, json});
    }
  });
}

// The events sit beside the players, in the players' database.
void SqlStorage::AddAnalyticsEvents(const std::vector<AnalyticsRecord>& events) {
  if (events.empty()) return;
  players_->Transact([&](SqlTransaction& transaction) {
    // One time of arrival for the whole batch, which is stored whole or not at all; e.time is the
    // record's own.
    const std::int64_t received = Now();
    for (const AnalyticsRecord& e : events) {
      transaction.Execute(
          "INSERT INTO analytics_events (received, installation, service, event, params, time) "
          "VALUES ($1, $2, $3, $4, $5, $6)",
          {received, e.installation, e.service, e.event, e.params, e.time});
    }
  });
}

std::vector<AnalyticsTally> SqlStorage::TallyAnalyticsEvents(const std::string& service) {
  return players_->InTransaction([&](SqlTransaction& transaction) {
    // Declared inside the work, so that a transaction that runs again starts from an empty list
    // instead of adding to it.
    std::vector<AnalyticsTally> tallies;
    for (const SqlRow& row :
         transaction.Query("SELECT installation, event, COUNT(*) FROM analytics_events WHERE service = $1 "
                           "GROUP BY installation, event ORDER BY installation, event",
                           {service})) {
      tallies.push_back({row.Text(0), row.Text(1), row.Int(2)});
    }
    return tallies;
  });
}
