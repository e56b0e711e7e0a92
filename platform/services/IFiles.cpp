/*
 * Supplies the default Keep of a files service: the object it returns holds no open file, just the
 * path and a reference back to the service.
 */
#include "platform/services/IFiles.h"

namespace {

// Every call goes through the path.
class PathKeptFile final : public IKeptFile {
 public:
  PathKeptFile(IFiles& files, std::string path) : files_(files), path_(std::move(path)) {}

  std::optional<std::string> Read() override { return files_.ReadAllText(path_); }
  // A missing file gives false even for an empty `text`.
  bool Holds(std::string_view text) override {
    const auto read = files_.ReadAllText(path_);
    return read && *read == text;
  }
  bool Overwrite(std::string_view text) override { return files_.OverwriteText(path_, text); }

 private:
  IFiles& files_;
  std::string path_;
};

}  // namespace

std::unique_ptr<IKeptFile> IFiles::Keep(const std::string& path) { return std::make_unique<PathKeptFile>(*this, path); }
