// Paths given outright: the test double, and a way to point the real file system at a scratch folder.
// Nothing is created on disk.
#pragma once

#include <string>

#include "platform/services/IPaths.h"

class FixedPaths : public IPaths {
 public:
  FixedPaths(std::string persistent, std::string cache)
      : persistent_(std::move(persistent)), cache_(std::move(cache)) {}
  std::string persistentDataPath() const override { return persistent_; }
  std::string temporaryCachePath() const override { return cache_; }

 private:
  std::string persistent_;
  std::string cache_;
};
