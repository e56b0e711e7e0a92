/*
 * Checks a wrapper that opens a shared library at run time and finds functions by name, with zlib
 * as the one that exists; its error text is empty after success and names the missing function or
 * library after a failure.
 */
#include "platform/compat/SharedLibrary.h"

#include <gtest/gtest.h>

namespace {

using VersionFunction = const char*();

TEST(SharedLibraryTest, FindsFunctionsAndSaysWhyWhenItCannot) {
  SharedLibrary zlib("libz.so.1");
  ASSERT_TRUE(zlib.Opened()) << zlib.Error();
  VersionFunction* version = zlib.Find<VersionFunction>("zlibVersion");
  ASSERT_NE(version, nullptr);
  EXPECT_STRNE(version(), "");
  EXPECT_TRUE(zlib.Error().empty());
  EXPECT_EQ(zlib.Find<VersionFunction>("morvaneNoSuchFunction"), nullptr);
  EXPECT_NE(zlib.Error().find("morvaneNoSuchFunction"), std::string::npos) << zlib.Error();

  SharedLibrary missing("libmorvane-no-such-library.so.1");
  EXPECT_FALSE(missing.Opened());
  EXPECT_NE(missing.Error().find("libmorvane-no-such-library.so.1"), std::string::npos) << missing.Error();
  // A lookup in a library that did not open gives null, so callers may test the pointer alone.
  EXPECT_EQ(missing.Find<VersionFunction>("zlibVersion"), nullptr);
}

}  // namespace
