// The real preference store: one SQLite file in WAL mode, each write in a transaction, so a crash leaves
// either the old or the new value, never half. The log is synced to the disk at its checkpoints and
// whenever writes are made together, not at every write (the backup save is written twice a turn): a power
// cut may take the latest single writes, never the file's wholeness.
// Every value is also kept in memory, where reads find it: the file belongs to this store while it is
// open. Without a write delay a single write is in the file's log when the setter returns; with one, single
// writes wait in memory until the oldest of them is that old and then land together in one transaction (at
// the next write or FlushDue), so a game writing its backup on every answer writes the file a few times a
// second at most. A kill within the delay loses those writes and nothing else.
// A file that cannot be read is moved aside and a fresh one started; a failed write keeps the old value.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <variant>

#include "platform/services/CoarseClock.h"
#include "platform/services/IPrefs.h"

class SqlitePrefs : public IPrefs {
 public:
  // The store's file name inside the persistent data directory.
  static constexpr const char* kFileName = "prefs.sqlite";

  // Opens (or creates) the store at `path`. Never throws: when the file is unusable it is renamed to
  // `path` + ".corrupt-<UTC time>" and a fresh one is created; when no file can be used at all, the
  // values live in memory for this run. Both cases are logged as errors.
  explicit SqlitePrefs(std::string path, std::chrono::milliseconds writeDelay = std::chrono::milliseconds(0));
  ~SqlitePrefs() override;
  SqlitePrefs(const SqlitePrefs&) = delete;
  SqlitePrefs& operator=(const SqlitePrefs&) = delete;

  int GetInt(std::string_view key, int defaultValue = 0) const override;
  void SetInt(std::string_view key, int value) override;
  std::string GetString(std::string_view key, std::string_view defaultValue = {}) const override;
  void SetString(std::string_view key, std::string_view value) override;
  bool HasKey(std::string_view key) const override;
  void DeleteKey(std::string_view key) override;
  void DeleteAll() override;
  void SetStringWhenDue(std::string_view key, std::function<std::optional<std::string>()> make) override;
  // One transaction around them all (joined by writes of other threads meanwhile).
  void WriteTogether(const std::function<void()>& writes) override;
  void Flush() override;
  void FlushDue() override;

  const std::string& Path() const { return path_; }
  // False when the file could not be used and the values are kept in memory for this run.
  bool IsPersistent() const { return persistent_; }
  // Where an unusable file was moved on opening; empty when none was.
  const std::string& MovedAsideTo() const { return movedAsideTo_; }

 private:
  struct Store;
  // A string made when it is needed (SetStringWhenDue).
  using Later = std::function<std::optional<std::string>()>;
  // What a key holds; a kind this store never writes (a real, a blob) reads as missing in either kind.
  using Value = std::variant<std::monostate, std::int64_t, std::string, Later>;
  using Values = std::map<std::string, Value, std::less<>>;

  // Each with the mutex held. Set changes the value in memory, Changed marks it unwritten, and both write
  // what is due.
  void Set(std::string_view key, Value value);
  // The key's entry with a string made later made now (end() when it gave nothing and the file has none).
  Values::iterator Find(std::string_view key) const;
  void Changed(std::string_view key);
  void WriteIfDue();
  void WritePending();
  bool WriteOne(std::string_view key);
  void Reload();
  void Reload(std::string_view key);

  std::string path_;
  std::chrono::milliseconds writeDelay_;
  bool persistent_ = false;
  std::string movedAsideTo_;
  mutable std::mutex mutex_;
  std::unique_ptr<Store> store_;
  int together_ = 0;  // depth of WriteTogether
  mutable Values values_;  // reads make what waits to be made
  std::set<std::string, std::less<>> unwritten_;  // keys changed since the last write
  bool clearUnwritten_ = false;                   // DeleteAll since the last write
  CoarseClock::time_point oldestUnwritten_;
};
