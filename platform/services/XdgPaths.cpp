/*
 * Settles both directory paths once, in the constructor, from the override or from environment
 * variables with the home directory as fallback, and creates nothing there. The getters go through
 * Ensure, which makes the directory on the first request and returns the same path whether or not
 * that worked. The path strings stay fixed after construction, so the mutex is there for the two
 * created flags and the creation itself.
 */
#include "platform/services/XdgPaths.h"

#include <fmt/format.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/log/Log.h"

namespace fs = std::filesystem;

namespace {

// The size check keeps a lone slash whole: "/data//" becomes "/data", while "///" becomes "/".
std::string WithoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::string HomeDirectory(const XdgPaths::Environment& environment) {
  if (auto home = environment("HOME"); home && !home->empty()) return *home;
  // No HOME (a service or a stripped environment): the account database still knows.
  struct passwd entry {};
  struct passwd* found = nullptr;
  char buffer[4096];
  // A user without an account entry also gives 0, but leaves `found` null, so both are checked.
  if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_dir) return found->pw_dir;
  return fs::temp_directory_path().string();
}

// The XDG rule: a variable that is unset, empty or relative is ignored.
std::string XdgBase(const XdgPaths::Environment& environment, const char* variable, const char* fallbackUnderHome) {
  if (auto value = environment(variable); value && !value->empty() && value->front() == '/') {
    return WithoutTrailingSlash(*value);
  }
  return WithoutTrailingSlash(HomeDirectory(environment)) + "/" + fallbackUnderHome;
}

}  // namespace

XdgPaths::XdgPaths(std::optional<std::string> dataDirOverride, Environment environment) {
  if (!environment) {
    environment = [](const char* name) -> std::optional<std::string> {
      const char* value = std::getenv(name);
      return value ? std::optional<std::string>(value) : std::nullopt;
    };
  }
  if (dataDirOverride && !dataDirOverride->empty()) {
    // Absolute, so that a later change of working directory cannot move the data.
    std::error_code ec;
    fs::path dir = fs::absolute(fs::path(*dataDirOverride), ec);
    if (ec) dir = fs::path(*dataDirOverride);
    persistent_ = WithoutTrailingSlash(dir.lexically_normal().string());
    // The root already ends in a slash, so appending "/cache" to it would give "//cache".
    cache_ = persistent_ == "/" ? "/cache" : persistent_ + "/cache";
  } else {
    persistent_ = XdgBase(environment, "XDG_DATA_HOME", ".local/share") + "/" + kFolder;
    cache_ = XdgBase(environment, "XDG_CACHE_HOME", ".cache") + "/" + kFolder;
  }
}

const std::string& XdgPaths::Ensure(const std::string& path, bool& created) const {
  std::lock_guard lock(mutex_);
  if (!created) {
    // Set before the attempt, so a failed creation is logged once and not tried again by this
    // object.
    created = true;
    std::error_code ec;
    fs::create_directories(path, ec);
    if (ec) Log::Error(fmt::format("Could not create directory {}: {}", path, ec.message()));
  }
  return path;
}

std::string XdgPaths::persistentDataPath() const { return Ensure(persistent_, persistentCreated_); }
std::string XdgPaths::temporaryCachePath() const { return Ensure(cache_, cacheCreated_); }
