// What the stand-ins for the cloud services keep: the game service's devices and their one-time server
// auth codes, the cloud users with their ID tokens and refresh tokens, and the realtime database's nodes.
// Codes and tokens are kept only as SHA-256 hashes. Safe to use from the server's threads and from
// several servers on one database. A failure of the database throws StorageError.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

class CloudStore {
 public:
  virtual ~CloudStore() = default;

  struct DeviceSignIn {
    std::string playerId;
    std::string serverAuthCode;
  };
  // The game service signs a device in: its player (made on the first sign-in) and a fresh one-time code.
  virtual DeviceSignIn SignInDevice(const std::string& deviceId) = 0;

  struct UserSession {
    std::string userId;
    std::string idToken;
    std::int64_t expiresIn = 0;  // seconds the ID token is valid
    std::string refreshToken;    // gets further ID tokens of the user until it expires or is revoked
  };
  // Exchanges a server auth code for the player's cloud user, an ID token and a refresh token; nothing
  // when the code is unknown, used or expired. A code works once.
  virtual std::optional<UserSession> ExchangeAuthCode(const std::string& serverAuthCode) = 0;
  // A fresh ID token for the user of a refresh token (the refresh token stays the same); nothing when
  // the refresh token is unknown, expired or revoked.
  virtual std::optional<UserSession> Refresh(const std::string& refreshToken) = 0;
  // Ends every ID token and refresh token of the user: he signs in again with his device.
  virtual void RevokeSessions(const std::string& userId) = 0;
  // The user an ID token belongs to, while it is valid.
  virtual std::optional<std::string> UserOfToken(const std::string& idToken) = 0;

  // A node's JSON, or nothing when it holds nothing.
  virtual std::optional<std::string> ReadNode(const std::string& path) = 0;
  // Writing JSON null deletes the node.
  virtual void WriteNode(const std::string& path, const std::string& json) = 0;
};
