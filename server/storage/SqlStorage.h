// The storage's rules written once, over any SqlDatabase: the players in one database, the cloud
// stand-ins' tables in another (SQLite keeps them in two files, as earlier servers did; PostgreSQL gives
// the same database twice). Every statement is parameterised, every write of more than one row is one
// transaction, and statements that two servers may race on are written so that either order is right
// (a code is spent by the one DELETE that finds it, a device gets one player by INSERT ... ON CONFLICT).
#pragma once

#include <memory>
#include <string>

#include "server/storage/SqlDatabase.h"
#include "server/storage/Storage.h"

class SqlStorage final : public Storage {
 public:
  // Both may be the same database. Migrates both parts; throws StorageError.
  SqlStorage(std::shared_ptr<SqlDatabase> players, std::shared_ptr<SqlDatabase> cloud, const StorageOptions& options,
             std::string description);

  Created Create(const std::function<std::string(std::int64_t id)>& makeState) override;
  std::optional<Stored> Load(std::int64_t id) override;
  Write Save(std::int64_t id, std::string_view key, std::string_view stateJson,
             std::optional<std::int64_t> expectedVersion) override;

  DeviceSignIn SignInDevice(const std::string& deviceId) override;
  std::optional<UserSession> ExchangeAuthCode(const std::string& serverAuthCode) override;
  std::optional<UserSession> Refresh(const std::string& refreshToken) override;
  void RevokeSessions(const std::string& userId) override;
  std::optional<std::string> UserOfToken(const std::string& idToken) override;
  std::optional<std::string> ReadNode(const std::string& path) override;
  void WriteNode(const std::string& path, const std::string& json) override;

  void AddAnalyticsEvents(const std::vector<AnalyticsRecord>& events) override;
  std::vector<AnalyticsTally> TallyAnalyticsEvents(const std::string& service) override;

  std::string Describe() const override { return description_; }

 private:
  std::int64_t Now() const;
  // A fresh ID token of the user (and a fresh refresh token unless one is given), in the transaction.
  UserSession StartSession(SqlTransaction& transaction, const std::string& user, std::string refreshToken);

  std::shared_ptr<SqlDatabase> players_;
  std::shared_ptr<SqlDatabase> cloud_;
  StorageOptions options_;
  std::string description_;
};
