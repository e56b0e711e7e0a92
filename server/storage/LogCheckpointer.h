// Folds an SQLite file's write-ahead log back into the file on a thread and a connection of its own,
// so that the commit that fills the log does not wait for the copy and its two syncs (some 5 ms for
// 4 MB of log, far more on a busy disk) while its answer waits on it. The writers go on committing
// during a pass, which copies the log as it was when the pass began; a commit that finds the log still
// long asks for another. The log starts over from its beginning at the first commit after a pass that
// left nothing behind; when commits never pause long enough for that, a pass that finds the log grown
// to `holdOffFrames` has `finish` copy the rest with the writers held off, so the log stays bounded.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "story/records/Result.h"

struct sqlite3;

class LogCheckpointer {
 public:
  // Opens its connection to the file at `path` (in WAL mode already), syncing as `synchronous` says
  // ("NORMAL", "FULL"): a checkpoint syncs as the writers' connection would.
  static Result<std::unique_ptr<LogCheckpointer>> Open(const std::string& path, const char* synchronous,
                                                       int holdOffFrames, std::function<void()> finish);
  ~LogCheckpointer();  // waits for a pass under way, then closes
  LogCheckpointer(const LogCheckpointer&) = delete;
  LogCheckpointer& operator=(const LogCheckpointer&) = delete;

  // Asks for a pass; a pass already asked for or under way ends with the log as the last ask found it.
  void Wake();

 private:
  LogCheckpointer(sqlite3* db, int holdOffFrames, std::function<void()> finish);
  void Run();

  sqlite3* db_;
  const int holdOffFrames_;
  const std::function<void()> finish_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool due_ = false;
  bool stopping_ = false;
  std::thread thread_;
};
