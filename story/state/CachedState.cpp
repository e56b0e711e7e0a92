#include "story/state/CachedState.h"

#include "platform/log/Log.h"
#include "platform/services/Services.h"
#include "story/records/Json.h"

CachedState::CachedState(const ::State& state) : path_(Services::Paths().temporaryCachePath() + "/stateCache.json") {
  State(state);
}

CachedState::~CachedState() = default;

IKeptFile& CachedState::File() const {
  std::shared_ptr<IFiles> files = Services::Current().files;
  if (!file_ || files_.lock() != files) {
    file_ = files->Keep(path_);
    files_ = files;
  }
  return *file_;
}

bool CachedState::ReadFile(::State& fromFile) const {
  if (!lastWriteFailed_) {
    IKeptFile& file = File();
    if (file.Holds(lastWritten_)) return true;
    if (auto read = file.Read()) {
      if (*read == lastWritten_) return true;  // back as it was since the look
      fileDiffers_ = true;
      auto parsed = ReadJson<::State>(*read);
      if (parsed) {
        fromFile = std::move(parsed).Value();
        return false;
      }
      Log::Error("State cache " + path_ + " is damaged (" + parsed.Error() + "); using the last state written");
    } else {
      fileDiffers_ = true;
      Log::Error("State cache " + path_ + " cannot be read; using the last state written");
    }
  }
  fromFile = lastState_;
  return false;
}

::State CachedState::State() const {
  ::State fromFile;
  if (ReadFile(fromFile)) return lastState_;
  return fromFile;
}

std::string CachedState::Text() const {
  ::State fromFile;
  if (ReadFile(fromFile)) return lastWritten_;
  return WriteJson(fromFile);
}

void CachedState::State(const ::State& state) {
  // The state read back from the last text is that text's state; an equal one writes the same text.
  const bool fileAsWritten = !lastWriteFailed_ && !fileDiffers_ && !lastWritten_.empty();
  if (fileAsWritten && state == lastState_) return;
  bool readsBackTheSame = false;
  std::string text = WriteJson(state, readsBackTheSame);
  if (fileAsWritten && text == lastWritten_) return;
  lastWritten_ = std::move(text);
  // What a read of the file would give, exactly: the state itself, unless its text could not hold all
  // of it; then the state as the text reads back.
  if (readsBackTheSame) {
    lastState_ = state;
  } else {
    auto kept = ReadJson<::State>(lastWritten_);
    lastState_ = kept ? std::move(kept).Value() : state;
  }
  Write();
}

void CachedState::State(const ::State& state, std::string_view text) {
  const bool fileAsWritten = !lastWriteFailed_ && !fileDiffers_ && !lastWritten_.empty();
  if (fileAsWritten && (state == lastState_ || text == lastWritten_)) return;
  lastWritten_ = text;
  // Read from that text, the state is what a read of the file gives.
  lastState_ = state;
  Write();
}

void CachedState::Write() {
  fileDiffers_ = false;
  lastWriteFailed_ = !File().Overwrite(lastWritten_);
  if (lastWriteFailed_) Log::Error("State cache " + path_ + " could not be written; keeping it in memory");
}

void CachedState::Do(const std::function<::State(::State)>& action) { State(action(State())); }
