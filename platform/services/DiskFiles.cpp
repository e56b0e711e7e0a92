#include "platform/services/DiskFiles.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/log/Log.h"
#include "platform/services/Ticks.h"

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

bool IsMissing(int error) { return error == ENOENT || error == ENOTDIR; }

// Reads a whole regular file into `out`; false when it is missing, not a file, or unreadable.
template <typename Buffer>
bool ReadWhole(const std::string& path, Buffer& out) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (!IsMissing(errno)) Log::Warning(fmt::format("Could not read {}: {}", path, std::strerror(errno)));
    return false;
  }
  struct stat info {};
  bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  if (ok) {
    // Read straight into the buffer at the size the file says it has; a file that says less (one of
    // /proc) or grows meanwhile goes on in chunks until its end.
    out.resize(static_cast<size_t>(info.st_size));
    size_t have = 0;
    char chunk[64 * 1024];
    for (;;) {
      const bool inPlace = have < out.size();
      const ssize_t got = inPlace ? ::read(fd, out.data() + have, out.size() - have) : ::read(fd, chunk, sizeof chunk);
      if (got == 0) break;
      if (got < 0) {
        if (errno == EINTR) continue;
        Log::Warning(fmt::format("Could not read {}: {}", path, std::strerror(errno)));
        ok = false;
        break;
      }
      if (inPlace) {
        have += static_cast<size_t>(got);
      } else {
        out.resize(have + static_cast<size_t>(got));
        std::memcpy(out.data() + have, chunk, static_cast<size_t>(got));
        have = out.size();
      }
    }
    out.resize(have);
  }
  ::close(fd);
  return ok;
}

bool WriteFully(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t wrote = ::write(fd, data, size);
    if (wrote < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += wrote;
    size -= static_cast<size_t>(wrote);
  }
  return true;
}

// From the file's start, wherever its offset stands.
bool WriteFullyAt(int fd, const char* data, size_t size) {
  off_t at = 0;
  while (size > 0) {
    const ssize_t wrote = ::pwrite(fd, data, size, at);
    if (wrote < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += wrote;
    at += wrote;
    size -= static_cast<size_t>(wrote);
  }
  return true;
}

bool EnsureParent(const fs::path& target, std::string& error) {
  const fs::path parent = target.parent_path();
  if (parent.empty()) return true;
  std::error_code ec;
  fs::create_directories(parent, ec);
  if (ec) error = fmt::format("cannot create folder {}: {}", parent.string(), ec.message());
  return !ec;
}

// Opens `path` for writing, created when missing; its folder is made only when the file cannot be opened
// for want of it. -1 with `error` set (or errno) when it cannot be.
int OpenCreating(const std::string& path, int flags, std::string& error) {
  int fd = ::open(path.c_str(), flags | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0 && errno == ENOENT && EnsureParent(fs::path(path), error)) {
    fd = ::open(path.c_str(), flags | O_CREAT | O_CLOEXEC, 0666);
  }
  return fd;
}

// Writes `text` over the file from its start and cuts it only when it was longer (`before` bytes):
// reusing the inode spares a new one and a rename, and cutting after the write, not to nothing before
// it, spares the file system from flushing the blocks at the close as for a file rewritten from empty.
bool WriteOver(int fd, std::string_view text, off_t before) {
  return WriteFullyAt(fd, text.data(), text.size()) &&
         (before <= static_cast<off_t>(text.size()) || ::ftruncate(fd, static_cast<off_t>(text.size())) == 0);
}

}  // namespace

std::optional<std::string> DiskFiles::ReadAllText(const std::string& path) const {
  std::string text;
  if (!ReadWhole(path, text)) return std::nullopt;
  if (text.starts_with(kUtf8Bom)) text.erase(0, kUtf8Bom.size());
  return text;
}

std::optional<std::vector<std::uint8_t>> DiskFiles::ReadAllBytes(const std::string& path) const {
  std::vector<std::uint8_t> bytes;
  if (!ReadWhole(path, bytes)) return std::nullopt;
  return bytes;
}

bool DiskFiles::WriteAllText(const std::string& path, std::string_view text) {
  return WriteAtomically(path, text.data(), text.size());
}

bool DiskFiles::WriteAllBytes(const std::string& path, std::span<const std::uint8_t> bytes) {
  return WriteAtomically(path, reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

bool DiskFiles::WriteSecretText(const std::string& path, std::string_view text) {
  return WriteAtomically(path, text.data(), text.size(), 0600);
}

bool DiskFiles::WriteFetchedBytes(const std::string& path, std::span<const std::uint8_t> bytes) {
  return WriteAtomically(path, reinterpret_cast<const char*>(bytes.data()), bytes.size(), 0666, false);
}

bool DiskFiles::OverwriteText(const std::string& path, std::string_view text) {
  std::string error;
  if (fs::path(path).filename().empty()) {
    error = "not a file name";
  } else {
    const int fd = OpenCreating(path, O_WRONLY, error);
    if (fd < 0) {
      if (error.empty()) error = std::strerror(errno);
    } else {
      const off_t before = ::lseek(fd, 0, SEEK_END);
      bool ok = before >= 0 && WriteOver(fd, text, before);
      if (!ok) error = std::strerror(errno);
      if (::close(fd) != 0 && ok) {
        ok = false;
        error = std::strerror(errno);
      }
      if (ok) return true;
    }
  }
  Log::Error(fmt::format("Could not write {}: {}", path, error));
  return false;
}

namespace {

class DiskKeptFile final : public IKeptFile {
 public:
  explicit DiskKeptFile(std::string path) : path_(std::move(path)) {}
  ~DiskKeptFile() override { Close(); }
  DiskKeptFile(const DiskKeptFile&) = delete;
  DiskKeptFile& operator=(const DiskKeptFile&) = delete;

  std::optional<std::string> Read() override {
    struct stat info {};
    if (!Found(info) || !ReadRaw(info)) return std::nullopt;
    std::string_view text = buffer_;
    if (text.starts_with(kUtf8Bom)) text.remove_prefix(kUtf8Bom.size());
    return std::string(text);
  }

  bool Holds(std::string_view text) override {
    struct stat info {};
    if (!Found(info)) return false;
    const auto size = static_cast<std::size_t>(info.st_size);
    if (size != text.size() && size != text.size() + kUtf8Bom.size()) return false;
    if (!ReadRaw(info)) return false;
    std::string_view held = buffer_;
    if (held.starts_with(kUtf8Bom)) held.remove_prefix(kUtf8Bom.size());
    return held == text;
  }

  bool Overwrite(std::string_view text) override {
    std::string error;
    if (fs::path(path_).filename().empty()) {
      error = "not a file name";
    } else {
      struct stat info {};
      const bool found = Locate(info);
      if (!found || !writable_) {
        // Missing, replaced since it was opened, or opened for reading only: opened anew, its folder
        // made only when the file cannot be opened.
        Close();
        fd_ = OpenCreating(path_, O_RDWR, error);
        if (fd_ >= 0 && ::fstat(fd_, &info) != 0) Close();
        if (fd_ >= 0) Remember(info, true);
      }
      if (fd_ < 0) {
        if (error.empty()) error = std::strerror(errno);
      } else {
        if (WriteOver(fd_, text, info.st_size)) return true;
        error = std::strerror(errno);
      }
    }
    Log::Error(fmt::format("Could not write {}: {}", path_, error));
    return false;
  }

 private:
  void Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  void Remember(const struct stat& info, bool writable) {
    device_ = info.st_dev;
    inode_ = info.st_ino;
    writable_ = writable;
  }

  // Looks at the path: true when it names a regular file, which the descriptor held is then open on
  // (opened anew when the file there is another one than before).
  bool Locate(struct stat& info) {
    if (::stat(path_.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
      Close();
      return false;
    }
    if (fd_ >= 0 && info.st_dev == device_ && info.st_ino == inode_) return true;
    Close();
    bool writable = true;
    fd_ = ::open(path_.c_str(), O_RDWR | O_CLOEXEC);
    if (fd_ < 0 && errno == EACCES) {
      writable = false;
      fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    }
    if (fd_ < 0) openError_ = errno;
    struct stat opened {};
    if (fd_ < 0 || ::fstat(fd_, &opened) != 0 || !S_ISREG(opened.st_mode)) {
      Close();
      return false;
    }
    info = opened;
    Remember(opened, writable);
    return true;
  }

  // Locate for a read, which tells of a file that is there but cannot be opened, as ReadAllText does.
  bool Found(struct stat& info) {
    openError_ = 0;
    if (Locate(info)) return true;
    if (openError_ != 0 && !IsMissing(openError_)) {
      Log::Warning(fmt::format("Could not read {}: {}", path_, std::strerror(openError_)));
    }
    return false;
  }
  // The whole file into buffer_, its length known from `info`; a file that grew meanwhile is read on.
  bool ReadRaw(const struct stat& info) {
    buffer_.resize(static_cast<std::size_t>(info.st_size) + 1);
    std::size_t have = 0;
    for (;;) {
      if (have == buffer_.size()) buffer_.resize(2 * buffer_.size());
      const ssize_t got = ::pread(fd_, buffer_.data() + have, buffer_.size() - have, static_cast<off_t>(have));
      if (got < 0) {
        if (errno == EINTR) continue;
        Log::Warning(fmt::format("Could not read {}: {}", path_, std::strerror(errno)));
        return false;
      }
      have += static_cast<std::size_t>(got);
      // A regular file reads short only at its end.
      if (got == 0 || have < buffer_.size()) break;
    }
    buffer_.resize(have);
    return true;
  }

  std::string path_;
  int fd_ = -1;
  dev_t device_ = 0;
  ino_t inode_ = 0;
  bool writable_ = false;
  int openError_ = 0;
  std::string buffer_;
};

}  // namespace

std::unique_ptr<IKeptFile> DiskFiles::Keep(const std::string& path) { return std::make_unique<DiskKeptFile>(path); }

bool DiskFiles::Durable(const std::string& path) const {
  if (scratchFolder_.empty() || path.size() <= scratchFolder_.size()) return true;
  return path.compare(0, scratchFolder_.size(), scratchFolder_) != 0 || path[scratchFolder_.size()] != '/';
}

bool DiskFiles::WriteAtomically(const std::string& path, const char* data, size_t size, mode_t mode, bool sync) {
  static std::atomic<unsigned> counter{0};
  const bool durable = sync && Durable(path);
  const fs::path target(path);
  std::string error;
  if (target.filename().empty()) {
    error = "not a file name";
  } else if (EnsureParent(target, error)) {
    // A hidden sibling, so the rename stays within one file system and readers never see it as the target.
    const fs::path temp = target.parent_path() /
                          fmt::format(".{}.tmp-{}-{}", target.filename().string(), ::getpid(), counter.fetch_add(1));
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) {
      error = std::strerror(errno);
    } else {
      bool ok = WriteFully(fd, data, size) && (!durable || ::fsync(fd) == 0);
      if (!ok) error = std::strerror(errno);
      if (::close(fd) != 0 && ok) {
        ok = false;
        error = std::strerror(errno);
      }
      if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
        ok = false;
        error = std::strerror(errno);
      }
      if (!ok) {
        ::unlink(temp.c_str());
      } else {
        if (durable) {
          // Sync the folder too, so the rename itself survives a power cut.
          const fs::path parent = target.parent_path().empty() ? fs::path(".") : target.parent_path();
          if (const int dir = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
            ::fsync(dir);
            ::close(dir);
          }
        }
        return true;
      }
    }
  }
  Log::Error(fmt::format("Could not write {}: {}", path, error));
  return false;
}

bool DiskFiles::Exists(const std::string& path) const {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

bool DiskFiles::Delete(const std::string& path) {
  std::error_code ec;
  const auto status = fs::symlink_status(path, ec);
  if (!fs::exists(status)) return true;
  if (fs::is_directory(status)) return false;
  if (::unlink(path.c_str()) != 0 && !IsMissing(errno)) {
    Log::Error(fmt::format("Could not delete {}: {}", path, std::strerror(errno)));
    return false;
  }
  return true;
}

bool DiskFiles::CreateDirectory(const std::string& path) {
  std::error_code ec;
  fs::create_directories(path, ec);
  if (std::error_code check; fs::is_directory(path, check)) return true;
  Log::Error(fmt::format("Could not create folder {}: {}", path, ec ? ec.message() : "a file is in the way"));
  return false;
}

std::optional<std::int64_t> DiskFiles::GetLastWriteTimeUtc(const std::string& path) const {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  return DateTimeTicks::FromUnixSeconds(info.st_mtim.tv_sec, info.st_mtim.tv_nsec);
}

std::unique_ptr<std::istream> DiskFiles::OpenRead(const std::string& path) const {
  if (!Exists(path)) return nullptr;
  auto stream = std::make_unique<std::ifstream>(path, std::ios::binary);
  if (!stream->is_open()) {
    Log::Warning(fmt::format("Could not open {} for reading", path));
    return nullptr;
  }
  return stream;
}

std::unique_ptr<std::ostream> DiskFiles::OpenWrite(const std::string& path) {
  std::string error;
  if (!EnsureParent(fs::path(path), error)) {
    Log::Error(fmt::format("Could not open {} for writing: {}", path, error));
    return nullptr;
  }
  auto stream = std::make_unique<std::ofstream>(path, std::ios::binary | std::ios::trunc);
  if (!stream->is_open()) {
    Log::Error(fmt::format("Could not open {} for writing: {}", path, std::strerror(errno)));
    return nullptr;
  }
  return stream;
}

std::unique_ptr<std::ostream> DiskFiles::OpenAppend(const std::string& path) {
  std::string error;
  if (!EnsureParent(fs::path(path), error)) {
    Log::Error(fmt::format("Could not open {} for appending: {}", path, error));
    return nullptr;
  }
  auto stream = std::make_unique<std::ofstream>(path, std::ios::binary | std::ios::app | std::ios::ate);
  if (!stream->is_open()) {
    Log::Error(fmt::format("Could not open {} for appending: {}", path, std::strerror(errno)));
    return nullptr;
  }
  return stream;
}
