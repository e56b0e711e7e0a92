// The application's two writable directories, as Unity names them. Paths carry no trailing slash, so
// callers append "/stateCache.json" and the like.
#pragma once

#include <string>

class IPaths {
 public:
  virtual ~IPaths() = default;
  // Data that must survive: downloaded packs and pictures, the preference store.
  virtual std::string persistentDataPath() const = 0;
  // Data the system may throw away: the state cache, codec staging files, the letter picture.
  virtual std::string temporaryCachePath() const = 0;
};
