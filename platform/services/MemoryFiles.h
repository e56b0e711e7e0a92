// Files kept in memory: the test double of the file system. It can simulate a full disk, on which every
// write fails (and is logged) while the files already there stay as they were.
#pragma once

#include <memory>
#include <string>

#include "platform/services/IFiles.h"

class MemoryFiles : public IFiles {
 public:
  MemoryFiles();

  std::optional<std::string> ReadAllText(const std::string& path) const override;
  std::optional<std::vector<std::uint8_t>> ReadAllBytes(const std::string& path) const override;
  bool WriteAllText(const std::string& path, std::string_view text) override;
  bool WriteAllBytes(const std::string& path, std::span<const std::uint8_t> bytes) override;
  bool WriteSecretText(const std::string& path, std::string_view text) override;
  bool Exists(const std::string& path) const override;
  bool Delete(const std::string& path) override;
  bool CreateDirectory(const std::string& path) override;
  std::optional<std::int64_t> GetLastWriteTimeUtc(const std::string& path) const override;
  std::unique_ptr<std::istream> OpenRead(const std::string& path) const override;
  // The content reaches the file at every flush and when the stream is destroyed.
  std::unique_ptr<std::ostream> OpenWrite(const std::string& path) override;
  std::unique_ptr<std::ostream> OpenAppend(const std::string& path) override;

  // While set, every write fails.
  void SetDiskFull(bool full);
  // Writes stamp files with the current UTC time; tests may set a file's time outright.
  void SetLastWriteTimeUtc(const std::string& path, std::int64_t ticks);
  // Every file's path, sorted.
  std::vector<std::string> Paths() const;

  // Shared with open write streams, so a stream that outlives the object is still safe.
  struct State;

 private:
  std::shared_ptr<State> state_;
};
