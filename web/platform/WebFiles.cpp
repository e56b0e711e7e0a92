/*
 * Passes file work to the disk implementation and asks the page to copy the folders to IndexedDB
 * after changes. Whole-file writes and deletions go through Changed, which schedules the copy on
 * success. Streams are wrapped in SyncingStream, which schedules it when destroyed.
 */
#include "web/platform/WebFiles.h"

#include <emscripten.h>

namespace {

EM_JS(void, JsScheduleSync, (), { MorvanePage.files.scheduleSync(); });

// A write stream's content is complete once it is destroyed: the copy to IndexedDB goes after that.
class SyncingStream final : public std::ostream {
 public:
  // The base writes straight into the inner stream's buffer, so the inner stream must live as long
  // as this one. The buffer is taken before the pointer is moved, because bases are initialised
  // first.
  explicit SyncingStream(std::unique_ptr<std::ostream> inner) : std::ostream(inner->rdbuf()), inner_(std::move(inner)) {}
  ~SyncingStream() override {
    // Destroying the inner stream first finishes the file; scheduled earlier, the copy could miss
    // its last bytes.
    inner_.reset();
    JsScheduleSync();
  }

 private:
  std::unique_ptr<std::ostream> inner_;
};

}  // namespace

WebFiles::WebFiles() : disk_(kCachePath) {}

bool WebFiles::Changed(bool done) {
  // A failed operation schedules no copy, and its result reaches the caller unchanged.
  if (done) JsScheduleSync();
  return done;
}

bool WebFiles::WriteAllText(const std::string& path, std::string_view text) {
  return Changed(disk_.WriteAllText(path, text));
}

bool WebFiles::WriteAllBytes(const std::string& path, std::span<const std::uint8_t> bytes) {
  return Changed(disk_.WriteAllBytes(path, bytes));
}

bool WebFiles::WriteSecretText(const std::string& path, std::string_view text) {
  return Changed(disk_.WriteSecretText(path, text));
}

bool WebFiles::Delete(const std::string& path) { return Changed(disk_.Delete(path)); }

std::unique_ptr<std::ostream> WebFiles::OpenWrite(const std::string& path) {
  std::unique_ptr<std::ostream> inner = disk_.OpenWrite(path);
  if (!inner) return nullptr;
  return std::make_unique<SyncingStream>(std::move(inner));
}

std::unique_ptr<std::ostream> WebFiles::OpenAppend(const std::string& path) {
  std::unique_ptr<std::ostream> inner = disk_.OpenAppend(path);
  if (!inner) return nullptr;
  return std::make_unique<SyncingStream>(std::move(inner));
}
