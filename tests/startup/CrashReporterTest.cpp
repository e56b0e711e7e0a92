/*
 * Log lines and non-fatal reports are appended to a file, with registered secrets kept out and the
 * size bounded. The last test installs the reporter as the outside service, so what LoadManager's
 * watchdog sends can be read back from the same file.
 */
#include "tests/startup/StartupFixture.h"

#include "platform/crash/FileCrashReporter.h"

namespace {

class CrashReporterTest : public StartupFixture {};

TEST_F(CrashReporterTest, LinesAndNonFatalsGoToTheReportFile) {
  FileCrashReporter reporter;
  EXPECT_EQ(reporter.Path(), "/memory/persistent/crash-report.log");
  // One call with two lines gives two entries, each with its own mark.
  reporter.Log("Localization\nAuth\n");
  reporter.RecordNonFatal("Loading is too long");
  const auto text = services.files().ReadAllText(reporter.Path());
  ASSERT_TRUE(text);
  EXPECT_NE(text->find("[log] Localization\n"), std::string::npos);
  EXPECT_NE(text->find("[log] Auth\n"), std::string::npos);
  EXPECT_NE(text->find("[non-fatal] Loading is too long\n"), std::string::npos);
  EXPECT_LT(text->find("[log] Auth"), text->find("[non-fatal]")) << "newest last";
}

TEST_F(CrashReporterTest, SecretsNeverReachTheFileAndItStaysSmall) {
  FileCrashReporter reporter;
  Log::RegisterSecret("s3cr3t-token-value");
  reporter.Log("token s3cr3t-token-value");
  const std::string line(1000, 'x');
  // About 400 KB of text; the allowance of 2048 bytes leaves room for entries on top of kMaxBytes.
  for (int i = 0; i < 400; ++i) reporter.Log(line);
  const auto text = services.files().ReadAllText(reporter.Path());
  ASSERT_TRUE(text);
  EXPECT_EQ(text->find("s3cr3t-token-value"), std::string::npos);
  EXPECT_LE(text->size(), FileCrashReporter::kMaxBytes + 2048);
}

TEST_F(CrashReporterTest, WatchdogWritesThroughTheInstalledReporter) {
  auto reporter = std::make_shared<FileCrashReporter>();
  OutsideServices::InstallCrashReporter(reporter);
  root->AddComponent<LoadManager>();
  // Just past the twelve seconds after which the watchdog reports.
  RunFor(12.5);
  const auto text = services.files().ReadAllText(reporter->Path());
  ASSERT_TRUE(text);
  EXPECT_NE(text->find("[non-fatal] Loading is too long"), std::string::npos);
  EXPECT_NE(text->find("[log] RemoteConfig"), std::string::npos);
}

}  // namespace
