// The real file system. Whole-file writes go to a temporary file in the same folder, are synced to disk
// and renamed over the target, so a crash or a full disk never leaves a half-written file.
#pragma once

#include <sys/types.h>

#include <string>

#include "platform/services/IFiles.h"

class DiskFiles : public IFiles {
 public:
  // Files under `scratchFolder` (the temporary cache) are replaced atomically as well, but not synced
  // to the disk: the system may throw them away anyway, and the state cache is rewritten every turn.
  explicit DiskFiles(std::string scratchFolder = {}) : scratchFolder_(std::move(scratchFolder)) {}

  std::optional<std::string> ReadAllText(const std::string& path) const override;
  std::optional<std::vector<std::uint8_t>> ReadAllBytes(const std::string& path) const override;
  bool WriteAllText(const std::string& path, std::string_view text) override;
  bool WriteAllBytes(const std::string& path, std::span<const std::uint8_t> bytes) override;
  bool WriteSecretText(const std::string& path, std::string_view text) override;
  bool WriteFetchedBytes(const std::string& path, std::span<const std::uint8_t> bytes) override;
  bool OverwriteText(const std::string& path, std::string_view text) override;
  // Held open between uses: a read is a look at the path and one read of the file, a write a look and
  // the write, where ReadAllText and OverwriteText open and close the file each time.
  std::unique_ptr<IKeptFile> Keep(const std::string& path) override;
  bool Exists(const std::string& path) const override;
  bool Delete(const std::string& path) override;
  bool CreateDirectory(const std::string& path) override;
  std::optional<std::int64_t> GetLastWriteTimeUtc(const std::string& path) const override;
  std::unique_ptr<std::istream> OpenRead(const std::string& path) const override;
  std::unique_ptr<std::ostream> OpenWrite(const std::string& path) override;
  std::unique_ptr<std::ostream> OpenAppend(const std::string& path) override;

 private:
  // Synced to the disk when `sync` and the path is not scratch.
  bool WriteAtomically(const std::string& path, const char* data, size_t size, mode_t mode = 0666, bool sync = true);
  bool Durable(const std::string& path) const;

  std::string scratchFolder_;
};
