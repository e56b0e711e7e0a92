// The real services of a desktop run, installed once at start-up before any game code runs: XDG (or
// --data-dir) folders, the SQLite preference store, the disk, content/ resources, the locale, the
// settings file and the curl HTTP client.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

struct DesktopServicesOptions {
  std::optional<std::string> dataDir;     // overrides both writable folders
  std::optional<std::string> configFile;  // else settings.toml in the data folder, else built-in defaults
  bool developmentEnvironment = false;
  bool openUrls = true;                    // false for headless runs: addresses are only logged
  std::function<std::int64_t()> localNow;  // the device clock in ticks; none: the system's local clock
};

// Installs every real service. Returns the reason when the settings file named on the command line
// cannot be read (nothing of the run has started then); a damaged settings.toml in the data folder is
// logged and the defaults stay.
std::optional<std::string> InstallDesktopServices(const DesktopServicesOptions& options);
