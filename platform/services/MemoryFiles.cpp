/*
 * Keeps files as strings in a map keyed by normalised path, beside a set of folder names, all
 * behind one mutex. Whole-file writes and write streams both end in State::Write, which refuses a
 * full disk or a path that is a folder, records the parent folders and stamps the time. A write
 * stream gathers its text in a CommitBuffer and commits the whole of it again at each flush and on
 * destruction.
 */
#include "platform/services/MemoryFiles.h"

#include <fmt/format.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <sstream>

#include "platform/log/Log.h"
#include "platform/services/Ticks.h"

struct MemoryFiles::State {
  struct Entry {
    std::string content;
    std::int64_t lastWrite = 0;
  };
  std::mutex mutex;
  std::map<std::string, Entry> files;
  std::set<std::string> directories;
  bool diskFull = false;

  // Takes the mutex itself, and the mutex is not recursive, so a caller must have released it
  // first.
  bool Write(const std::string& path, std::string content);
};

namespace {

// "a//b/./c" and "a/b/c" name the same file.
std::string Normal(const std::string& path) {
  // lexically_normal works on the text alone, so "a/x/../b" becomes "a/b". It keeps a trailing
  // slash, so the loop turns "a/b/" into "a/b" and leaves the root "/" alone.
  std::string normal = std::filesystem::path(path).lexically_normal().string();
  while (normal.size() > 1 && normal.back() == '/') normal.pop_back();
  return normal;
}

// Collects what is written and hands it to the file at each flush and at the end.
class CommitBuffer : public std::stringbuf {
 public:
  // The ate mode puts the write position behind the starting text; without it an append would
  // overwrite that text from the front.
  CommitBuffer(std::shared_ptr<MemoryFiles::State> state, std::string path, std::string start = {})
      : std::stringbuf(std::move(start), std::ios::out | std::ios::binary | std::ios::ate),
        state_(std::move(state)),
        path_(std::move(path)) {}
  // The last commit. Nobody receives its result, so a failure here shows only in the log.
  ~CommitBuffer() override { sync(); }

 protected:
  // str() is everything gathered so far, so each flush replaces the whole file. Returning -1 makes
  // the stream's flush set badbit.
  int sync() override { return state_->Write(path_, str()) ? 0 : -1; }

 private:
  std::shared_ptr<MemoryFiles::State> state_;
  std::string path_;
};

class CommitStream : public std::ostream {
 public:
  CommitStream(std::shared_ptr<MemoryFiles::State> state, std::string path, std::string start = {})
      : std::ostream(nullptr), buffer_(std::move(state), std::move(path), std::move(start)) {
    // The base class is built before buffer_ exists, so it starts with no buffer. Attaching one
    // here also clears the badbit that the null buffer set.
    rdbuf(&buffer_);
  }
  // Detaches the buffer before it goes; buffer_ is destroyed next and makes the last commit.
  ~CommitStream() override { rdbuf(nullptr); }

 private:
  CommitBuffer buffer_;
};

}  // namespace

bool MemoryFiles::State::Write(const std::string& path, std::string content) {
  std::lock_guard lock(mutex);
  if (diskFull) {
    Log::Error(fmt::format("Could not write {}: No space left on device", path));
    return false;
  }
  const std::string key = Normal(path);
  if (directories.count(key)) {
    Log::Error(fmt::format("Could not write {}: Is a directory", path));
    return false;
  }
  // "/memory/a/b.txt" records "/memory/a", then "/memory", and stops at the root; a bare "b.txt"
  // has no parent and records nothing.
  for (auto parent = std::filesystem::path(key).parent_path(); !parent.empty() && parent != parent.root_path();
       parent = parent.parent_path()) {
    directories.insert(parent.string());
  }
  files[key] = Entry{std::move(content), DateTimeTicks::UtcNow()};
  return true;
}

MemoryFiles::MemoryFiles() : state_(std::make_shared<State>()) {}

std::optional<std::string> MemoryFiles::ReadAllText(const std::string& path) const {
  std::lock_guard lock(state_->mutex);
  const auto it = state_->files.find(Normal(path));
  if (it == state_->files.end()) return std::nullopt;
  std::string_view text = it->second.content;
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  return std::string(text);
}

std::optional<std::vector<std::uint8_t>> MemoryFiles::ReadAllBytes(const std::string& path) const {
  std::lock_guard lock(state_->mutex);
  const auto it = state_->files.find(Normal(path));
  if (it == state_->files.end()) return std::nullopt;
  return std::vector<std::uint8_t>(it->second.content.begin(), it->second.content.end());
}

bool MemoryFiles::WriteAllText(const std::string& path, std::string_view text) {
  return state_->Write(path, std::string(text));
}

bool MemoryFiles::WriteSecretText(const std::string& path, std::string_view text) { return WriteAllText(path, text); }

bool MemoryFiles::WriteAllBytes(const std::string& path, std::span<const std::uint8_t> bytes) {
  return state_->Write(path, std::string(bytes.begin(), bytes.end()));
}

bool MemoryFiles::Exists(const std::string& path) const {
  std::lock_guard lock(state_->mutex);
  return state_->files.count(Normal(path)) > 0;
}

// A folder is not deleted here and gives false; a missing file counts as deleted and gives true.
bool MemoryFiles::Delete(const std::string& path) {
  std::lock_guard lock(state_->mutex);
  const std::string key = Normal(path);
  if (state_->directories.count(key)) return false;
  state_->files.erase(key);
  return true;
}

bool MemoryFiles::CreateDirectory(const std::string& path) {
  std::lock_guard lock(state_->mutex);
  const std::string key = Normal(path);
  if (state_->files.count(key)) {
    Log::Error(fmt::format("Could not create folder {}: a file is in the way", path));
    return false;
  }
  // A folder already there succeeds even on a full disk, since nothing new is stored.
  if (state_->diskFull && !state_->directories.count(key)) {
    Log::Error(fmt::format("Could not create folder {}: No space left on device", path));
    return false;
  }
  for (auto dir = std::filesystem::path(key); !dir.empty() && dir != dir.root_path(); dir = dir.parent_path()) {
    state_->directories.insert(dir.string());
  }
  return true;
}

std::optional<std::int64_t> MemoryFiles::GetLastWriteTimeUtc(const std::string& path) const {
  std::lock_guard lock(state_->mutex);
  const auto it = state_->files.find(Normal(path));
  if (it == state_->files.end()) return std::nullopt;
  return it->second.lastWrite;
}

std::unique_ptr<std::istream> MemoryFiles::OpenRead(const std::string& path) const {
  std::lock_guard lock(state_->mutex);
  const auto it = state_->files.find(Normal(path));
  if (it == state_->files.end()) return nullptr;
  // The stream gets its own copy of the content, so later writes to the file do not show in it.
  return std::make_unique<std::istringstream>(it->second.content, std::ios::in | std::ios::binary);
}

std::unique_ptr<std::ostream> MemoryFiles::OpenWrite(const std::string& path) {
  // Opening truncates, as a real file does; on a full disk the open itself fails.
  if (!state_->Write(path, {})) return nullptr;
  return std::make_unique<CommitStream>(state_, path);
}

std::unique_ptr<std::ostream> MemoryFiles::OpenAppend(const std::string& path) {
  // ReadAllText has let go of the mutex by the time Write takes it. A missing file starts out
  // empty, and the Write below creates it or reports a full disk at once.
  std::string start = ReadAllText(path).value_or("");
  if (!state_->Write(path, start)) return nullptr;
  return std::make_unique<CommitStream>(state_, path, std::move(start));
}

void MemoryFiles::SetDiskFull(bool full) {
  std::lock_guard lock(state_->mutex);
  state_->diskFull = full;
}

void MemoryFiles::SetLastWriteTimeUtc(const std::string& path, std::int64_t ticks) {
  std::lock_guard lock(state_->mutex);
  // A path without a file is ignored; no entry is made.
  if (const auto it = state_->files.find(Normal(path)); it != state_->files.end()) it->second.lastWrite = ticks;
}

std::vector<std::string> MemoryFiles::Paths() const {
  std::lock_guard lock(state_->mutex);
  std::vector<std::string> paths;
  for (const auto& [path, entry] : state_->files) paths.push_back(path);
  return paths;
}
