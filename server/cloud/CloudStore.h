// The reference server's stand-in for the cloud services this machine lacks, as one SQLite store: the
// game service's devices and their one-time server auth codes, the cloud users and their ID tokens, and
// the realtime database's nodes. Tokens and codes are kept only as SHA-256 hashes. Thread-safe.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

struct sqlite3;

class CloudStore {
 public:
  struct Options {
    std::chrono::seconds authCodeLifetime{300};
    std::chrono::seconds idTokenLifetime{3600};
  };

  // Opens (or creates) the store; ":memory:" keeps it in memory. Throws std::runtime_error when the file
  // cannot be opened or set up.
  explicit CloudStore(const std::string& path, Options options);
  explicit CloudStore(const std::string& path) : CloudStore(path, Options{}) {}
  ~CloudStore();
  CloudStore(const CloudStore&) = delete;
  CloudStore& operator=(const CloudStore&) = delete;

  struct DeviceSignIn {
    std::string playerId;
    std::string serverAuthCode;
  };
  // The game service signs a device in: its player (made on the first sign-in) and a fresh one-time code.
  DeviceSignIn SignInDevice(const std::string& deviceId);

  struct UserSession {
    std::string userId;
    std::string idToken;
    std::int64_t expiresIn = 0;  // seconds
  };
  // Exchanges a server auth code for the player's cloud user and an ID token; null when the code is
  // unknown, used or expired. A code works once.
  std::optional<UserSession> ExchangeAuthCode(const std::string& serverAuthCode);
  // The user an ID token belongs to, while it is valid.
  std::optional<std::string> UserOfToken(const std::string& idToken);

  // A node's JSON, or null when it holds nothing.
  std::optional<std::string> ReadNode(const std::string& path);
  // Writing JSON null deletes the node.
  void WriteNode(const std::string& path, const std::string& json);

 private:
  std::int64_t Now() const;
  std::mutex mutex_;
  sqlite3* db_ = nullptr;
  Options options_;
};
