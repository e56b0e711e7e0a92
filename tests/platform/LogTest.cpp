/*
 * Checks that a ScopedLogCapture records log lines by level, with registered secrets masked, and
 * that debug lines are recorded only while debug logging is on.
 */
#include <gtest/gtest.h>

#include "platform/log/Log.h"

TEST(Log, CaptureSeesLevelsAndRedactsSecrets) {
  ScopedLogCapture capture;
  Log::RegisterSecret("tok3n!@secretvalue");
  Log::Info("plain");
  Log::Warning("careful");
  Log::Error("Authorization: tok3n!@secretvalue failed");

  EXPECT_TRUE(capture->Contains(LogLevel::Info, "plain"));
  EXPECT_TRUE(capture->Contains(LogLevel::Warning, "careful"));
  ASSERT_EQ(capture->Texts(LogLevel::Error).size(), 1u);
  EXPECT_EQ(capture->Texts(LogLevel::Error)[0], "Authorization: *** failed");
}

TEST(Log, DebugLinesOnlyWhenEnabled) {
  ScopedLogCapture capture;
  // The flag is shared by the whole process, so its earlier value is put back for the tests that
  // follow.
  const bool was = Log::DebugEnabled();
  Log::SetDebugEnabled(false);
  Log::Debug("hidden");
  Log::SetDebugEnabled(true);
  Log::Debug("shown");
  Log::SetDebugEnabled(was);
  EXPECT_FALSE(capture->Contains(LogLevel::Debug, "hidden"));
  EXPECT_TRUE(capture->Contains(LogLevel::Debug, "shown"));
}
