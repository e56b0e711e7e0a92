// The real file system. Whole-file writes go to a temporary file in the same folder, are synced to disk
// and renamed over the target, so a crash or a full disk never leaves a half-written file.
#pragma once

#include "platform/services/IFiles.h"

class DiskFiles : public IFiles {
 public:
  std::optional<std::string> ReadAllText(const std::string& path) const override;
  std::optional<std::vector<std::uint8_t>> ReadAllBytes(const std::string& path) const override;
  bool WriteAllText(const std::string& path, std::string_view text) override;
  bool WriteAllBytes(const std::string& path, std::span<const std::uint8_t> bytes) override;
  bool Exists(const std::string& path) const override;
  bool Delete(const std::string& path) override;
  bool CreateDirectory(const std::string& path) override;
  std::optional<std::int64_t> GetLastWriteTimeUtc(const std::string& path) const override;
  std::unique_ptr<std::istream> OpenRead(const std::string& path) const override;
  std::unique_ptr<std::ostream> OpenWrite(const std::string& path) override;

 private:
  bool WriteAtomically(const std::string& path, const char* data, size_t size);
};
