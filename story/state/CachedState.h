// The copy of the current state kept in the temporary-cache file "/stateCache.json". It is the body of
// every story request, so each local change the server must learn about is written into it, and each
// server answer overwrites it. The file is rewritten in place and held open between uses: it is made
// anew from the saved game before its first read in a run, and the last text written is kept in memory
// should it be torn.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "story/records/Records.h"

class IFiles;
class IKeptFile;

class CachedState {
 public:
  // Writes `state` to the file at once.
  explicit CachedState(const ::State& state);
  ~CachedState();
  CachedState(const CachedState&) = delete;
  CachedState& operator=(const CachedState&) = delete;

  const std::string& path() const { return path_; }

  // A fresh copy read from the file on every call. Should the file be unreadable or damaged, or the
  // last write have failed, the last state written through this object is served (and the fault
  // logged), so a story request never carries a stale or empty state.
  ::State State() const;
  // Replaces the file's whole content; a state equal to the one the file holds is not written again.
  void State(const ::State& state);
  // The same for a state read from `text` (a server's answer's part, say), which the file takes as it
  // stands instead of the state written anew.
  void State(const ::State& state, std::string_view text);
  // The state as the JSON text a story request sends: the file's text when it is the last one written
  // (no parse needed), else what `State()` serves, written out.
  std::string Text() const;

  // Reads the state, lets `action` change it, writes the result back.
  void Do(const std::function<::State(::State)>& action);

 private:
  // Looks at the file: true when it holds the text last written; otherwise `fromFile` gets what it
  // holds, or the last state written when it is unreadable or damaged.
  bool ReadFile(::State& fromFile) const;
  // Puts the last text written into the file.
  void Write();
  // The file, kept open by the files service installed now (taken anew when another one is installed).
  IKeptFile& File() const;

  std::string path_;
  mutable std::weak_ptr<IFiles> files_;
  mutable std::unique_ptr<IKeptFile> file_;
  std::string lastWritten_;
  ::State lastState_;
  bool lastWriteFailed_ = false;
  // Set when a read found the file other than it was written, so the next write goes through even
  // with the same text.
  mutable bool fileDiffers_ = false;
};
