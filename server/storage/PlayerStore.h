// The players of the API server: a row per player with his latest state, a version that every write
// raises, and the hash of the key his client was given when the row was made. Only a write that presents
// that key changes the row; a read-modify-write (a purchase) lands only on the version it read. Every
// write is in the row before the call returns. Safe to use from the server's threads and from several
// servers on one database. A failure of the database throws StorageError.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

class PlayerStore {
 public:
  virtual ~PlayerStore() = default;

  struct Created {
    std::int64_t id = 0;
    std::string key;  // the player's key: given to his client once, kept here only as a hash
  };
  // Reserves a fresh id and key, asks makeState for the state's JSON under the id, and stores both in
  // one transaction. makeState may be asked again (with another id) when the database has to retry.
  virtual Created Create(const std::function<std::string(std::int64_t id)>& makeState) = 0;

  struct Stored {
    std::string state;
    std::int64_t version = 0;
  };
  // Nothing when there is no such player.
  virtual std::optional<Stored> Load(std::int64_t id) = 0;

  enum class Write {
    Written,
    NoPlayer,  // no such row
    WrongKey,  // the key is not the player's (or none was given)
    Moved,     // the row is no longer at the expected version
  };
  // Replaces the player's state when `key` is his, raising the version; with `expectedVersion`, only
  // while the row is still at it. One transaction.
  virtual Write Save(std::int64_t id, std::string_view key, std::string_view stateJson,
                     std::optional<std::int64_t> expectedVersion = std::nullopt) = 0;
};
