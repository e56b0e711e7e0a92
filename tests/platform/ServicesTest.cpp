/*
 * Checks the static access point through which code reaches its platform services. In-memory
 * doubles answer when nothing was installed, a scope object swaps in fresh ones and puts the
 * former ones back when it ends, and one service can be replaced without touching the rest. Tests
 * compare addresses to see which instance is being served.
 */
#include <gtest/gtest.h>

#include "platform/services/DiskFiles.h"
#include "platform/services/FakeAppInfo.h"
#include "platform/services/FixedPaths.h"
#include "platform/services/MemoryFiles.h"
#include "platform/services/MemoryPrefs.h"
#include "platform/services/MemoryResources.h"
#include "platform/services/Services.h"

namespace {

TEST(Services, DoublesServeWithoutSetUp) {
  IFiles& files = Services::Files();
  const std::string cache = Services::Paths().temporaryCachePath() + "/stateCache.json";
  ASSERT_TRUE(files.WriteAllText(cache, "{}"));
  EXPECT_EQ(files.ReadAllText(cache), "{}");
  // No scope guards this test, so the file went to the shared default double and would otherwise
  // stay there for later tests.
  files.Delete(cache);
  EXPECT_EQ(Services::Prefs().GetInt("sound", 1), 1);
  EXPECT_FALSE(Services::Resources().LoadText("RU/letter").has_value());
  EXPECT_FALSE(Services::App().Version().empty());
  EXPECT_EQ(Services::GetSettings().GetString("server.api_url", "none"), "none");
}

TEST(Services, ScopedServicesInstallFreshDoublesAndRestore) {
  ScopedServices outer;
  Services::Prefs().SetInt("ZARB0LT", 1);
  {
    ScopedServices inner;
    EXPECT_EQ(&Services::Prefs(), &inner.prefs());
    EXPECT_EQ(&Services::App(), &inner.app());
    EXPECT_FALSE(Services::Prefs().HasKey("ZARB0LT")) << "each scope starts empty";
    Services::Prefs().SetInt("isRated", 1);
    // Set on the inner double only, so the outer one must still answer false after the inner scope
    // ends.
    inner.app().developmentEnvironment = true;
    EXPECT_TRUE(Services::App().IsDevelopmentEnvironment());
  }
  EXPECT_EQ(&Services::Prefs(), &outer.prefs());
  EXPECT_TRUE(Services::Prefs().HasKey("ZARB0LT"));
  EXPECT_FALSE(Services::Prefs().HasKey("isRated"));
  EXPECT_FALSE(Services::App().IsDevelopmentEnvironment());
}

TEST(Services, InstallReplacesOneServiceOnly) {
  ScopedServices scope;
  auto paths = std::make_shared<FixedPaths>("/data", "/data/cache");
  Services::InstallPaths(paths);
  Services::InstallFiles(nullptr);
  EXPECT_EQ(&Services::Paths(), paths.get());
  EXPECT_EQ(Services::Paths().temporaryCachePath(), "/data/cache");
  EXPECT_EQ(&Services::Files(), &scope.files()) << "a null service is ignored";
  EXPECT_EQ(&Services::Prefs(), &scope.prefs());
}

}  // namespace
