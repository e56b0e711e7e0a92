// The desktop's directories: $XDG_DATA_HOME/morvane (else ~/.local/share/morvane) for persistent data and
// $XDG_CACHE_HOME/morvane (else ~/.cache/morvane) for the cache; a data-directory override (--data-dir)
// puts data in DIR and the cache in DIR/cache. Each directory is created on first use.
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "platform/services/IPaths.h"

class XdgPaths : public IPaths {
 public:
  // Reads one environment variable; none when unset. The default reads the process environment.
  using Environment = std::function<std::optional<std::string>(const char* name)>;

  static constexpr const char* kFolder = "morvane";

  explicit XdgPaths(std::optional<std::string> dataDirOverride = std::nullopt, Environment environment = {});

  std::string persistentDataPath() const override;
  std::string temporaryCachePath() const override;

 private:
  const std::string& Ensure(const std::string& path, bool& created) const;

  std::string persistent_;
  std::string cache_;
  mutable std::mutex mutex_;
  mutable bool persistentCreated_ = false;
  mutable bool cacheCreated_ = false;
};
