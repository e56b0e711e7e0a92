// The real preference store: one SQLite file in WAL mode, one transaction per write, so a value is in the
// file's log when the setter returns and a crash leaves either the old or the new value, never half. The
// log is synced to the disk at its checkpoints and whenever writes are made together, not at every write
// (the backup save is written twice a turn): a power cut may take the latest single writes, never the
// file's wholeness.
// A file that cannot be read is moved aside and a fresh one started; a failed write keeps the old value.
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "platform/services/IPrefs.h"

class SqlitePrefs : public IPrefs {
 public:
  // The store's file name inside the persistent data directory.
  static constexpr const char* kFileName = "prefs.sqlite";

  // Opens (or creates) the store at `path`. Never throws: when the file is unusable it is renamed to
  // `path` + ".corrupt-<UTC time>" and a fresh one is created; when no file can be used at all, the
  // values live in memory for this run. Both cases are logged as errors.
  explicit SqlitePrefs(std::string path);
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
  // One transaction around them all (joined by writes of other threads meanwhile).
  void WriteTogether(const std::function<void()>& writes) override;

  const std::string& Path() const { return path_; }
  // False when the file could not be used and the values are kept in memory for this run.
  bool IsPersistent() const { return persistent_; }
  // Where an unusable file was moved on opening; empty when none was.
  const std::string& MovedAsideTo() const { return movedAsideTo_; }

 private:
  struct Store;

  std::string path_;
  bool persistent_ = false;
  std::string movedAsideTo_;
  mutable std::mutex mutex_;
  std::unique_ptr<Store> store_;
  int together_ = 0;  // depth of WriteTogether
};
