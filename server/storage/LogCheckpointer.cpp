#include "server/storage/LogCheckpointer.h"

#include <sqlite3.h>

Result<std::unique_ptr<LogCheckpointer>> LogCheckpointer::Open(const std::string& path, const char* synchronous,
                                                               int holdOffFrames, std::function<void()> finish) {
  using Opened = Result<std::unique_ptr<LogCheckpointer>>;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
    std::string error = db ? sqlite3_errmsg(db) : "out of memory";
    sqlite3_close(db);
    return Opened::Failure("cannot open " + path + " for its checkpoints: " + error);
  }
  // A connection finds the log only once it has read the file.
  const std::string setup = std::string("PRAGMA synchronous=") + synchronous + "; SELECT count(*) FROM sqlite_schema";
  if (sqlite3_exec(db, setup.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
    std::string error = sqlite3_errmsg(db);
    sqlite3_close(db);
    return Opened::Failure("cannot set up " + path + " for its checkpoints: " + error);
  }
  return std::unique_ptr<LogCheckpointer>(new LogCheckpointer(db, holdOffFrames, std::move(finish)));
}

LogCheckpointer::LogCheckpointer(sqlite3* db, int holdOffFrames, std::function<void()> finish)
    : db_(db), holdOffFrames_(holdOffFrames), finish_(std::move(finish)), thread_([this] { Run(); }) {}

LogCheckpointer::~LogCheckpointer() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  thread_.join();
  sqlite3_close(db_);
}

void LogCheckpointer::Wake() {
  {
    const std::lock_guard lock(mutex_);
    if (due_) return;
    due_ = true;
  }
  wake_.notify_one();
}

void LogCheckpointer::Run() {
  std::unique_lock lock(mutex_);
  while (true) {
    wake_.wait(lock, [this] { return due_ || stopping_; });
    if (stopping_) return;
    due_ = false;
    lock.unlock();
    // Passive: it copies what no reader still needs from the log as it was when the pass began, and never
    // waits for a writer. A pass that another checkpoint keeps out (busy) leaves the work to that one.
    int frames = 0;
    if (sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, &frames, nullptr) == SQLITE_OK &&
        frames >= holdOffFrames_) {
      finish_();
    }
    lock.lock();
  }
}
