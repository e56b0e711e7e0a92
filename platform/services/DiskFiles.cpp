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
    out.clear();
    out.reserve(static_cast<size_t>(info.st_size));
    char chunk[64 * 1024];
    for (;;) {
      const ssize_t got = ::read(fd, chunk, sizeof chunk);
      if (got == 0) break;
      if (got < 0) {
        if (errno == EINTR) continue;
        Log::Warning(fmt::format("Could not read {}: {}", path, std::strerror(errno)));
        ok = false;
        break;
      }
      out.insert(out.end(), chunk, chunk + got);
    }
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
    // Reusing the file's inode spares the file system a new one and a rename on every write; cutting it
    // to length after the write, not to nothing before it, spares the file system from flushing its
    // blocks at the close as it does for a file rewritten from empty, and a file that was no longer needs
    // no cut at all. Its folder is looked for only when the file cannot be opened.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0 && errno == ENOENT && EnsureParent(fs::path(path), error)) {
      fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    }
    if (fd < 0) {
      if (error.empty()) error = std::strerror(errno);
    } else {
      const off_t before = ::lseek(fd, 0, SEEK_END);
      bool ok = before >= 0 && WriteFullyAt(fd, text.data(), text.size()) &&
                (before <= static_cast<off_t>(text.size()) || ::ftruncate(fd, static_cast<off_t>(text.size())) == 0);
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
