/*
 * Checks which folders XdgPaths chooses for persistent data and for the cache, and when it creates
 * them. Env hands it a made-up environment instead of the process's own variables, and a
 * ScratchDir holds the folders it makes. Without an override the XDG variables decide, with HOME
 * behind them; with one, the cache sits inside the override folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "platform/services/XdgPaths.h"
#include "tests/platform/ServicesTestSupport.h"

namespace fs = std::filesystem;

namespace {

// The returned lookup owns the map, so it outlives the argument. An absent name gives nullopt
// while a variable set to "" gives an empty string, which keeps the "unset" and "empty" cases
// apart.
XdgPaths::Environment Env(std::map<std::string, std::string> values) {
  return [values = std::move(values)](const char* name) -> std::optional<std::string> {
    const auto it = values.find(name);
    return it == values.end() ? std::nullopt : std::optional<std::string>(it->second);
  };
}

TEST(XdgPaths, FollowsTheXdgVariablesAndFallsBackToHome) {
  ScratchDir dir;
  const std::string home = dir / "home";
  struct Case {
    const char* name;
    std::map<std::string, std::string> env;
    std::string persistent;
    std::string cache;
  };
  // An empty or relative variable counts as unset, so "rel/data" leads to the folder under HOME.
  // Slashes at the end are dropped: "data//" gives "data/morvane".
  const Case cases[] = {
      {"both set",
       {{"HOME", home}, {"XDG_DATA_HOME", dir / "data"}, {"XDG_CACHE_HOME", dir / "cache"}},
       dir / "data/morvane",
       dir / "cache/morvane"},
      {"unset", {{"HOME", home}}, home + "/.local/share/morvane", home + "/.cache/morvane"},
      {"empty",
       {{"HOME", home}, {"XDG_DATA_HOME", ""}, {"XDG_CACHE_HOME", ""}},
       home + "/.local/share/morvane",
       home + "/.cache/morvane"},
      {"relative is ignored",
       {{"HOME", home + "/"}, {"XDG_DATA_HOME", "rel/data"}, {"XDG_CACHE_HOME", "rel"}},
       home + "/.local/share/morvane",
       home + "/.cache/morvane"},
      {"trailing slashes",
       {{"HOME", home}, {"XDG_DATA_HOME", dir / "data//"}, {"XDG_CACHE_HOME", dir / "cache/"}},
       dir / "data/morvane",
       dir / "cache/morvane"},
  };
  for (const auto& c : cases) {
    XdgPaths paths(std::nullopt, Env(c.env));
    EXPECT_EQ(paths.persistentDataPath(), c.persistent) << c.name;
    EXPECT_EQ(paths.temporaryCachePath(), c.cache) << c.name;
    EXPECT_TRUE(fs::is_directory(c.persistent)) << c.name;
    EXPECT_TRUE(fs::is_directory(c.cache)) << c.name;
  }
}

TEST(XdgPaths, DataDirOverridePutsTheCacheInside) {
  ScratchDir dir;
  XdgPaths paths(dir / "game/", Env({{"HOME", dir / "home"}, {"XDG_CACHE_HOME", dir / "xdg-cache"}}));
  EXPECT_FALSE(fs::exists(dir / "game")) << "nothing is created before first use";
  EXPECT_EQ(paths.persistentDataPath(), dir / "game");
  // Asking for the data path does not create the cache folder; asking for the cache path does.
  EXPECT_FALSE(fs::exists(dir / "game/cache"));
  EXPECT_EQ(paths.temporaryCachePath(), dir / "game/cache");
  EXPECT_TRUE(fs::is_directory(dir / "game/cache"));
  EXPECT_FALSE(fs::exists(dir / "xdg-cache"));
}

TEST(XdgPaths, RelativeOverrideIsMadeAbsolute) {
  ScratchDir dir;
  const auto previous = fs::current_path();
  // The working directory belongs to the whole process, so it is changed only around the
  // constructor, which must resolve the override there and then.
  fs::current_path(dir.path());
  XdgPaths paths(std::string("some/data/../dir"), Env({}));
  fs::current_path(previous);
  // The working directory has changed since; the data stays where it was named.
  EXPECT_EQ(paths.persistentDataPath(), dir / "some/dir");
  EXPECT_EQ(paths.temporaryCachePath(), dir / "some/dir/cache");
  EXPECT_TRUE(fs::is_directory(dir / "some/dir/cache"));
}

}  // namespace
