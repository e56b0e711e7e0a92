// Files in the page: the module's file system, with the data and cache folders kept in the browser's
// IndexedDB. Reads and writes are the disk's (atomic replacement included); after a change the folders
// are copied to IndexedDB soon after, and when the page is hidden or closed.
#pragma once

#include "platform/services/DiskFiles.h"

class WebFiles final : public IFiles {
 public:
  // The folders the page mounts on IndexedDB before the game starts.
  static constexpr const char* kPersistentPath = "/persistent";
  static constexpr const char* kCachePath = "/cache";

  WebFiles();

  std::optional<std::string> ReadAllText(const std::string& path) const override { return disk_.ReadAllText(path); }
  std::optional<std::vector<std::uint8_t>> ReadAllBytes(const std::string& path) const override {
    return disk_.ReadAllBytes(path);
  }
  bool WriteAllText(const std::string& path, std::string_view text) override;
  bool WriteAllBytes(const std::string& path, std::span<const std::uint8_t> bytes) override;
  // The page's storage belongs to its origin alone; the file's mode is kept as on the disk all the same.
  bool WriteSecretText(const std::string& path, std::string_view text) override;
  bool Exists(const std::string& path) const override { return disk_.Exists(path); }
  bool Delete(const std::string& path) override;
  bool CreateDirectory(const std::string& path) override { return disk_.CreateDirectory(path); }
  std::optional<std::int64_t> GetLastWriteTimeUtc(const std::string& path) const override {
    return disk_.GetLastWriteTimeUtc(path);
  }
  std::unique_ptr<std::istream> OpenRead(const std::string& path) const override { return disk_.OpenRead(path); }
  std::unique_ptr<std::ostream> OpenWrite(const std::string& path) override;
  std::unique_ptr<std::ostream> OpenAppend(const std::string& path) override;

 private:
  bool Changed(bool done);

  DiskFiles disk_;
};
