// The file system as the game uses it: whole-file reads and writes, existence, deletion, last-write
// time and byte streams. Whole-file writes are atomic: a reader sees the old content or the new one,
// and a failed write leaves the old file as it was.
#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// A file that its one owner rewrites often and reads back between writes (the state cache), held open
// between uses where the file system allows. Reads and writes give what ReadAllText and OverwriteText
// give on its path, whoever else changes or replaces the file meanwhile. One thread at a time.
class IKeptFile {
 public:
  virtual ~IKeptFile() = default;
  // What ReadAllText gives for the path.
  virtual std::optional<std::string> Read() = 0;
  // Whether ReadAllText would give exactly `text`; without a copy of the file's text.
  virtual bool Holds(std::string_view text) = 0;
  // What OverwriteText does for the path.
  virtual bool Overwrite(std::string_view text) = 0;
};

class IFiles {
 public:
  virtual ~IFiles() = default;

  // The whole file as text (a leading UTF-8 byte-order mark dropped); none when missing or unreadable.
  virtual std::optional<std::string> ReadAllText(const std::string& path) const = 0;
  virtual std::optional<std::vector<std::uint8_t>> ReadAllBytes(const std::string& path) const = 0;
  // Replaces the whole file, creating missing folders on the way. False (and an error logged) when the
  // write failed; the old file is then intact.
  virtual bool WriteAllText(const std::string& path, std::string_view text) = 0;
  virtual bool WriteAllBytes(const std::string& path, std::span<const std::uint8_t> bytes) = 0;
  // The same for a credential (a device id that signs the player in, a key): the file, and the
  // temporary one it is written through, can be read and written by their owner only.
  virtual bool WriteSecretText(const std::string& path, std::string_view text) = 0;
  // The same for a copy fetched from elsewhere that can be fetched again (a downloaded picture): replaced
  // atomically, but not synced to the disk, so a power cut may lose it; its owner looks for it again on
  // the next start.
  virtual bool WriteFetchedBytes(const std::string& path, std::span<const std::uint8_t> bytes) {
    return WriteAllBytes(path, bytes);
  }
  // Replaces the file's content in place, without the temporary file and rename of `WriteAllText`: a
  // crash or a failed write may leave it torn. Only for a file the program rewrites before it reads it
  // in a new run and whose last content it keeps in memory meanwhile (the state cache).
  virtual bool OverwriteText(const std::string& path, std::string_view text) { return WriteAllText(path, text); }
  // The file at `path` for an owner that rewrites and reads it often; through the path on every call
  // unless a files service can do better. The service must outlive it.
  virtual std::unique_ptr<IKeptFile> Keep(const std::string& path);

  // True for an existing regular file (not a folder).
  virtual bool Exists(const std::string& path) const = 0;
  // Removes a file; true when no file is left at the path (also when there was none).
  virtual bool Delete(const std::string& path) = 0;
  // Creates the folder and its parents; true when the folder exists afterwards.
  virtual bool CreateDirectory(const std::string& path) = 0;
  // When the file was last written, in UTC ticks (see Ticks.h); none when there is no such file.
  virtual std::optional<std::int64_t> GetLastWriteTimeUtc(const std::string& path) const = 0;

  // Byte streams; null when the file cannot be opened. A write stream replaces the file's content and
  // is complete once it is destroyed.
  virtual std::unique_ptr<std::istream> OpenRead(const std::string& path) const = 0;
  virtual std::unique_ptr<std::ostream> OpenWrite(const std::string& path) = 0;
  // A stream that adds to the end of the file (created, with its folders, when missing); `tellp()` starts
  // at the file's length. Each flush puts what was written into the file.
  virtual std::unique_ptr<std::ostream> OpenAppend(const std::string& path) = 0;
};
